// xmlhost findings.js [quick], in this folder: scripts that once crashed the plug-in. "quick" leaves out
// those that make many calls.
'use strict';

const XERCES = 'http://apache.org/xml/features/';
const GO_ON = XERCES + 'continue-after-fatal-error';
const CACHE = XERCES + 'validation/cache-grammarFromParse';

function parserWith(...features) {
    const parser = new XMLParserObject();
    features.forEach(name => parser.setFeature(name, true));
    return parser;
}

function withFiles(parser) {
    parser.setFeature(XERCES + 'disable-default-entity-resolution', false);
    return parser;
}

function fails(action) {
    try {
        action();
        return false;
    } catch (error) {
        return error.message.endsWith('(xmlparser 11)');
    }
}

// Each answers true.
const quick = {
    'a long prefix'() {
        const element = parserWith().parse('<p:a xmlns:p="u" p:a=""/>').documentElement;
        return [element, element.getAttributeNode('p:a')].every(node => [258, 1018, 4002].every(length => {
            node.setPrefix('p'.repeat(length));
            return node.nodeName === 'p'.repeat(length) + ':a';
        }));
    },
    'a reference that a fatal error left open, put inside itself'() {
        const text = `<!DOCTYPE a [<!ENTITY e "<b x=''/><">]><a>&e;</a>`;
        const reference = parserWith(GO_ON).parse(text).documentElement.firstChild;
        return fails(() => reference.firstChild.attributes.item(0).appendChild(reference));
    },
    'validating against a broken enumeration'() {
        const document = parserWith(GO_ON, 'validate').parse('<!DOCTYPE a [<!ATTLIST a x (y z>]><a x="y"/>');
        return document.documentElement.getAttribute('x') === 'y';
    },
    'the end of a root that never began'() {
        const parser = parserWith(GO_ON);
        parser.setFeature('namespaces', false);
        return parser.parse('<a p<a x</a> x</a>>').nodeType === 9;
    },
    'a content model that is too long, from the cache'() {
        const parser = withFiles(parserWith(CACHE));
        const parse = () => parser.parse('<!DOCTYPE a SYSTEM "long.dtd"><a><b/></a>');
        fails(parse);
        parser.setFeature('validate', true);
        return fails(parse);
    },
    'type information with cached grammars'() {
        const features = ['validation/schema', 'validation/use-cachedGrammarInParse', 'dom-has-psvi-info'];
        const parser = withFiles(parserWith('validate', ...features.map(name => XERCES + name)));
        const document = parser.parse(
            '<a xmlns:i="http://www.w3.org/2001/XMLSchema-instance" i:noNamespaceSchemaLocation="any.xsd"/>');
        const isOn = parser.getFeature(XERCES + 'dom-has-psvi-info');
        parser.release();
        return isOn && document.documentElement.tagName === 'a';
    },
};

const IDS = '<!DOCTYPE a [<!ATTLIST a id ID #IMPLIED>]>';
const slow = {
    'an ID that is set a million times'() {
        const document = parserWith().parse(IDS + '<a id="root"><a id="kept"/></a>');
        const element = document.documentElement;
        for (let i = 1; i <= 1e6; ++i)
            element.setAttribute('id', `root ${i % 1000}`);
        return ['root 0', 'kept'].every(id => document.getElementById(id).getAttribute('id') === id);
    },
    'more IDs than the table holds'() {
        const records = Array.from({length: 800000}, (_, i) => `<a id="record${i}"/>`).join('');
        const document = parserWith(GO_ON).parse(`${IDS}<a>${records}</a>`);
        return document.getElementById('record12345').getAttribute('id') === 'record12345';
    },
};

for (const [name, run] of Object.entries(scriptArgs[0] === 'quick' ? quick : {...quick, ...slow})) {
    print(name);
    if (run() !== true)
        throw new Error(`${name}: wrong answer`);
}
