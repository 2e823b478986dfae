// xmlhost fuzz.js SEED CALLS: calls every member of the XML classes at random, rightly and wrongly. It also
// parses what `xml` gives for a document or an element, and compares the two trees.
//
// Xerces recycles nodes inside its own pool, where no sanitizer sees it, so the objects that are held are
// checked as well. A script cannot ask whether two objects wrap one node: it compares their looks.
'use strict';

const [seed, callCount] = scriptArgs.map(Number);
if (!(seed >= 0 && callCount > 0))
    throw new Error('usage: xmlhost fuzz.js SEED CALLS');
print(`seed ${seed}`);

let state = seed;
function random() {
    let x = state = state + 0x9e3779b9 | 0;
    x = Math.imul(x ^ x >>> 16, 0x21f0aaad);
    x = Math.imul(x ^ x >>> 15, 0x735a2d97);
    return ((x ^ x >>> 15) >>> 0) / 2 ** 32;
}
const below = limit => Math.floor(random() * limit);
const chance = probability => random() < probability;
const pick = choices => choices[below(choices.length)];

function expect(condition, complaint) {
    if (!condition)
        throw new Error(complaint);
}

// The members ---------------------------------------------------------------------------------------------

const prototypes = Object.getOwnPropertyNames(globalThis)
    .filter(name => /^XML\w+Object$/.test(name))
    .map(name => globalThis[name].prototype ?? globalThis[name]);
expect(prototypes.length === 17, `found ${prototypes.length} classes`);

// The arguments with which a member is likely to succeed, by the letters of `makers`. The first match holds.
const SIGNATURES = [
    [/^(parse|loadXML)$/, 'x'], [/^(parseURI|load)$/, 'p'], [/Feature$/, 'fb'], [/^importNode$/, 'ob'],
    [/^removeChild$/, 'c'], [/^(insertBefore|replaceChild)$/, 'oc'], [/^appendChild$/, 'o'],
    [/^(setAttributeNode|setNamedItem|removeAttributeNode)/, 'a'], [/^setAttributeNS$/, 'unt'],
    [/NS$/, 'un'], [/^(setAttribute|createProcessingInstruction)$/, 'nt'], [/^(item|splitText|\W+)$/, 'i'],
    [/^(substring|delete)Data$/, 'ii'], [/^insertData$/, 'it'], [/^replaceData$/, 'iit'],
    [/TagName/, 'e'], [/Prefix/, 'q'], [/Attribute|NamedItem|create(Element|Entity)/, 'n'], [/./, 'tt'],
];
// Only these may change what a held node shows, and only the second kind may end one.
const EDITS = /^(set|append|insert|delete|replace|remove|split|normalize|release)|=$/;
const RELEASES = /^(release|(set|remove)Attribute(NS)?|set(Node)?Value|(nodeV|v)alue=)$/;

const members = [];
function addMember(prototype, name, run, weight = EDITS.test(name) && name !== 'release' ? 8 : 2) {
    const signature = SIGNATURES.find(([pattern]) => pattern.test(name))[1];
    members.push(...Array(weight).fill({prototype, name, run, signature}));
}
for (const prototype of prototypes) {
    for (const [name, {value, get, set}] of Object.entries(Object.getOwnPropertyDescriptors(prototype))) {
        addMember(prototype, name, value ?? get, /^(parse|load|constructor)/.test(name) ? 1 : undefined);
        if (set)
            addMember(prototype, name + '=', set, /^(nodeValue|value|data)$/.test(name) ? 4 : 1);
    }
}
addMember(XMLNodeListObject, '[]', function (i) { return Reflect.get(XMLNodeListObject, i, this); });
addMember(XMLNodeListObject, '()', function (...args) { return isList(this) ? this(...args) : null; });
for (const name of ['appendChild', 'insertBefore', 'removeChild', 'release'])
    addMember(XMLNodeObject, name, XMLNodeObject[name], 12);

// The arguments -------------------------------------------------------------------------------------------

const DOCTYPE = `<!DOCTYPE a [
    <!NOTATION n SYSTEM "n"> <!ENTITY picture SYSTEM "picture" NDATA n> <!ENTITY t "text">
    <!ENTITY e "<b id='i3' x='&t;' p:x='3' xmlns:p='urn:p'>in<c/><!--e--></b>&t;">
    <!ENTITY f "<c>&e;<![CDATA[f]]></c><?f f?>">
    <!ELEMENT a ANY> <!ELEMENT b ANY> <!ELEMENT c (b|c)*>
    <!ATTLIST a id ID #IMPLIED y CDATA "default">
    <!ATTLIST b id ID #IMPLIED x CDATA "&t;" p:y CDATA #FIXED "fixed" xmlns:p CDATA "urn:p">
    <!ATTLIST c id ID "i4" xml:lang CDATA "en">]>`;
const BODY = `<a id="i0" xmlns:p="urn:p" p:x="1">one<b id="i1" x="2">two<![CDATA[<3>]]><c/></b><!--four-->
    <p:b xmlns="urn:q" y="5"><c id="i2">six</c></p:b><?seven 8?>ENTITIES</a>`;
const TEXTS = [DOCTYPE + BODY.replace('ENTITIES', '&e;nine&f;<b y="&t;">&t;</b>'),
               DOCTYPE + BODY.replace('ENTITIES', '&t;'), `<?xml version="1.1"?><!--0-->${BODY}<?end?>`];

// None of these lets a text open anything.
const FEATURES = ['namespaces', 'entities', 'comments', 'cdata-sections', 'element-content-whitespace',
                  'validate', 'validate-if-schema', 'datatype-normalization', 'infoset', 'error-handler',
                  ...['continue-after-fatal-error', 'validation/schema', 'validation-error-as-fatal',
                      'validation/cache-grammarFromParse', 'validation/use-cachedGrammarInParse',
                      'dom-has-psvi-info', 'dom/user-adopts-DOMDocument']
                      .map(name => 'http://apache.org/xml/features/' + name)];
const NAMES = ['a', 'b', 'c', 'e', 'f', 't', 'n', 'x', 'x', 'y', 'id', 'id', 'p', 'p:x', 'p:y', 'q:x', 'p:b',
               'xml:lang', 'xmlns', 'xmlns:p', '*', ''];
// The lengths straddle those of Xerces's buffers on the stack.
const ODD_TEXTS = ['', ' ', ']]>', '--', '?>', '<&"', ':', 'a:b:c', '\0', '\x01', '\ud800', 'é😀',
                   ...[253, 256, 4094, 4096].map(length => 'w'.repeat(length))];
const ODD_VALUES = [undefined, null, true, -0, 0.5, NaN, -1, 4095, 100000, 2 ** 30 - 1, 1 - 2 ** 30, 2 ** 32,
                    7n, Symbol(), {}, [], print, globalThis, ...prototypes, ...ODD_TEXTS];
const THROWN = new Error('thrown by toString');

const isNode = object => XMLNodeObject.isPrototypeOf(object);
const isList = object => XMLNodeListObject.isPrototypeOf(object);

function damaged(text) {
    const at = below(text.length);
    return text.slice(0, at) + text.substr(below(text.length), below(20)) + text.slice(at + below(20));
}

// Each takes the call's `this`.
const makers = {
    x: () => chance(0.5) ? pick(TEXTS) : damaged(pick(TEXTS)),
    p: () => THROWN.fileName + pick(['', '.missing']),
    f: () => pick(FEATURES),
    b: () => chance(0.6),
    i: () => below(5),
    n: () => pick(NAMES),
    e: () => pick(['a', 'b', 'c', 'p:b', '*']),
    q: () => pick(['p', 'q', '', 'xml']),
    u: () => pick(['urn:p', 'urn:p', 'urn:q', '', '', '*', 'http://www.w3.org/2000/xmlns/']),
    t: () => chance(0.3) ? `i${below(5)}` : chance(0.8) ? `text ${calls}` : pick(ODD_TEXTS),
    o: () => heldOf(XMLNodeObject),
    c: self => isNode(self) && self.childNodes?.[below(self.childNodes.length)] || makers.o(),
    a: self => chance(0.3) && isNode(self) && self.attributes?.item(below(3)) || heldOf(XMLAttrObject),
};

function wrongValue() {
    return chance(0.5) ? pick(ODD_VALUES) : pick(pick(groups))?.object;
}

function treacherous(self, value) {
    const deeds = [() => { throw THROWN; }, () => release(self), () => release(makers.o()), collect, step];
    return {toString: () => (pick(deeds)(), String(value))};
}

function argumentsFor(signature, self) {
    const args = Array.from(signature, letter => {
        const value = makers[letter](self);
        if (chance(0.93))
            return value;
        const wrong = chance(0.7) ? wrongValue() : treacherous(self, value);
        return letter === 'p' && typeof wrong === 'string' ? value : wrong;
    });
    return chance(0.02) ? args.slice(0, below(args.length)) : args;
}

// What is held --------------------------------------------------------------------------------------------

// A group holds objects of one document, for the most part. Calls stay within `group`, so that they succeed.
const groups = [[], [], []];
const GROUP_SIZE = 80;
let group;

function hold(object, origin) {
    if (Object(object) !== object || !prototypes.includes(Object.getPrototypeOf(object)))
        return;
    const entry = {object, origin, alive: isAlive(object)};
    if (isNode(object))
        Object.assign(entry, {identity: identity(object), look: look(object)});
    group[group.length < GROUP_SIZE ? group.length : below(GROUP_SIZE)] = entry;
}

// Mostly a live one.
function heldOf(prototype) {
    const start = below(group.length), anyway = chance(0.05);
    for (let i = 0; i < group.length; ++i) {
        const {object, alive} = group[(start + i * 83) % group.length];
        if ((alive || anyway) && prototype.isPrototypeOf(object))
            return object;
    }
}

function holdSomeOf(node) {
    if (chance(0.7))
        hold(node);
    const maps = [node.attributes, node.getEntities?.(), node.getNotations?.()].filter(Boolean);
    for (const collection of [node.childNodes, ...maps]) {
        if (chance(0.1))
            hold(collection);
        itemsOf(collection).forEach(holdSomeOf);
    }
}

function newParser() {
    const parser = new XMLParserObject();
    FEATURES.filter(() => chance(0.3)).forEach(name => parser.setFeature(name, chance(0.7)));
    return parser;
}

function startGroup(document) {
    group = groups[below(groups.length)] = [];
    holdSomeOf(document);
    [document, document.createDocumentFragment(), newParser()].forEach(object => hold(object));
}

// The checks ----------------------------------------------------------------------------------------------

const identity = node => `${node.nodeType} ${node.getLocalName() ?? node.nodeName}`;
const look = node => node && `${node.nodeType} ${node.nodeName} ${node.nodeValue}`;
const itemsOf = collection => Array.from({length: collection.getLength()}, (_, i) => collection.item(i));

function isAlive(object) {
    const probe = object.getNodeType ?? object.getLength ?? object.canSetFeature;
    return probe.call(object, '', true) !== undefined;
}

function chain(first, link) {
    const nodes = [];
    for (let node = first; node; node = node[link])
        expect(nodes.push(node) < 10000, `${link} goes round in a circle`);
    return nodes;
}

const childrenOf = node => chain(node.firstChild, 'nextSibling');
const descendantsOf = node => childrenOf(node).flatMap(child => [child, ...descendantsOf(child)]);

function expectSame(these, those, complaint) {
    expect(these.map(look).join() === those.map(look).join(), complaint);
}

// `origin` is the call that gave the list.
function checkList(list, {self, args}) {
    const matches = (pattern, text) => ['*', text ?? ''].includes(pattern.split('\0')[0]);
    const accepts = node => node.nodeType === 1 && (args.length === 1
        ? matches(args[0], node.nodeName)
        : matches(args[0], node.namespaceURI) && matches(args[1], node.getLocalName()));
    const walked = args.length ? descendantsOf(self).filter(accepts) : childrenOf(self);
    const i = below(walked.length + 1);
    expect(look(list[i]) === look(walked[i]), 'an item of a list is not what a walk finds');
    expectSame(itemsOf(list), walked, 'a list is not what a walk finds');
}

function checkNode(node) {
    const own = look(node), children = childrenOf(node), parent = chain(node, 'parentNode')[1];
    expectSame(chain(node.lastChild, 'previousSibling').reverse(), children, 'siblings disagree');
    expect(children.every(child => look(child.parentNode) === own), 'a child has another parent');
    checkList(node.childNodes, {self: node, args: []});
    if (parent) {
        const place = chain(node.previousSibling, 'previousSibling').length;
        expect(look(childrenOf(parent)[place]) === own, 'a parent lacks its child');
    }
    for (const attribute of node.attributes ? itemsOf(node.attributes) : [])
        expect(look(attribute.getOwnerElement()) === own, 'an attribute has another owner');
    [node.attributes, node.getEntities?.(), node.getNotations?.()].filter(Boolean).forEach(checkMap);
    const owner = node.getOwnerElement?.();
    expect(!owner || itemsOf(owner.attributes).map(look).includes(own), 'an owner lacks its attribute');
    if (node.getDocumentElement) {
        const root = children.find(child => child.nodeType === 1) ?? null;
        expect(look(node.documentElement) === look(root), 'a document has another root');
    }
}

// A map finds each of its items by name, and by namespace and local name (an item without a local name by its
// name). Two items may share a name.
function checkMap(map) {
    const named = (node, uri, name) => node && (node.namespaceURI ?? '') === uri && localName(node) === name;
    for (const item of itemsOf(map)) {
        const [uri, name] = [item.namespaceURI ?? '', localName(item)];
        expect(map.getNamedItem(item.nodeName)?.nodeName === item.nodeName, `a map lost ${item.nodeName}`);
        expect(named(map.getNamedItemNS(uri, name), uri, name), `a map lost ${item.nodeName} in {${uri}}`);
    }
}

// Markup --------------------------------------------------------------------------------------------------

const XMLNS = 'http://www.w3.org/2000/xmlns/', XML = 'http://www.w3.org/XML/1998/namespace', ANY_NAMESPACE = '\0';
const localName = node => node.getLocalName() ?? node.nodeName;
const isDeclaration = node => node.namespaceURI === XMLNS && /^xmlns(:|$)/.test(node.nodeName);
// What no markup can hold: a character that XML does not allow, or half a surrogate pair.
const UNWRITABLE = new RegExp(['[^\t\n\r -\ud7ff\ue000-\ufffd\ud800-\udfff]', '[\ud800-\udbff](?![\udc00-\udfff])',
                               '(?<![\ud800-\udbff])[\udc00-\udfff]'].join('|'));
// And what no markup can hold in an instruction (?>, a space at the start of its data, or the target "xml" in
// any case) or a comment (--, or - at its end), as "name\0value".
const UNWRITABLE_BY_TYPE = {7: /\?>|\0\s|^xml\0/i, 8: /--|-$/};
const readers = [false, true].map(namespaces => {
    const parser = new XMLParserObject();
    parser.setFeature('namespaces', namespaces);
    return parser;
});

// Whether markup with namespaces can name the node so. Only an attribute declares a namespace, in the
// namespace of declarations and in no other, and it cannot declare a prefix for no namespace. Only the
// namespace of "xml" has that prefix, which an attribute in it is given in any case. A name of DOM
// Level 1 with a colon, or one that declares, would mean another thing.
function fitsNamespaces(node) {
    const declares = /^xmlns(:|$)/.test(node.nodeName);
    if (!node.getLocalName())
        return !declares && !node.nodeName.includes(':');
    return declares ? node.nodeType === 2 && isDeclaration(node) && (!node.prefix || node.nodeValue !== '')
                    : node.namespaceURI !== XMLNS && node.prefix !== 'xmlns'
                      && (node.nodeType === 2 || (node.prefix === 'xml') === (node.namespaceURI === XML));
}

// Whether the markup of an attribute's value reads back as the same: a reference in it must be to an entity of
// text alone inside the document, whose nodes tell what it holds, and the value of an ID is read with its white
// space collapsed.
function isWritableValue(attribute, {entity}) {
    const value = attribute.nodeValue;
    const entities = childrenOf(attribute).filter(child => child.nodeType === 5).map(({nodeName}) => entity(nodeName));
    return entities.every(entity => entity && entity.getSystemId() === undefined && entity.firstChild
                                    && descendantsOf(entity).every(part => [3, 5].includes(part.nodeType)))
           && (attribute.nodeName !== 'id' || !/^ | $|  |[\t\n\r]/.test(value))
           && !(/^xmlns:/.test(attribute.nodeName) && value === '');
}

// Nodes as markup tells them, as a text, or undefined if no markup can tell them. Adjacent texts are one,
// attributes are unordered, and a default that the document type gives again is none. With namespaces, a node
// is named by its namespace and local name, and a declaration is no attribute; an element of DOM Level 1 is in
// whatever namespace holds where it stands, which ANY_NAMESPACE stands for. A document holds no text or
// reference, and its type comes before its element.
function markupOf(nodes, withNamespaces, declarations, isDocument = false, prefixes = []) {
    const name = node => !withNamespaces ? node.nodeName
                         : node.getLocalName() ? `{${node.namespaceURI ?? ''}}${localName(node)}`
                         : `{${node.nodeType === 1 ? ANY_NAMESPACE : ''}}${node.nodeName}`;
    const writable = (node, value = node.nodeValue ?? '') => (!withNamespaces || fitsNamespaces(node))
        && !UNWRITABLE.test(value) && !UNWRITABLE.test(node.namespaceURI ?? '')
        && !UNWRITABLE_BY_TYPE[node.nodeType]?.test(`${node.nodeName}\0${node.nodeValue}`)
        && (node.nodeType !== 2 || isWritableValue(node, declarations));
    // Adjacent texts are written as one, and a character may be split between them.
    const textFrom = i => {
        let run = '';
        for (let j = i; nodes[j]?.nodeType === 3; ++j)
            run += nodes[j].nodeValue;
        return run;
    };
    const parts = [];
    let text = null, hasElement = false;
    for (const [i, node] of nodes.entries()) {
        hasElement ||= node.nodeType === 1;
        const value = node.nodeType !== 3 ? undefined : nodes[i - 1]?.nodeType === 3 ? '' : textFrom(i);
        const isOutOfPlace = [3, 4, 5].includes(node.nodeType) || node.nodeType === 10 && hasElement;
        if (!writable(node, value) || isDocument && isOutOfPlace)
            return undefined;
        if (node.nodeType === 3 || node.nodeType === 4) {
            text = (text ?? '') + node.nodeValue;
            continue;
        }
        if (text)
            parts.push(JSON.stringify(text));
        text = null;
        // A reference is written by its name, and reads back as its entity declares.
        if (node.nodeType === 5) {
            const entity = declarations.entity(node.nodeName);
            if (!entity || entity.getNotationName() !== undefined)
                return undefined;
            parts.push(`&${node.nodeName};`);
            continue;
        }
        if (node.nodeType !== 1) {
            parts.push(`<${node.nodeType} ${node.nodeName} ${JSON.stringify(node.nodeValue)}>`);
            continue;
        }
        const all = itemsOf(node.attributes), given = declarations.defaults(node.nodeName);
        const written = all.filter(attribute => attribute.getSpecified()
                                                || given.get(attribute.nodeName) !== attribute.nodeValue);
        const attributes = written.filter(attribute => !(withNamespaces && isDeclaration(attribute)));
        const names = attributes.map(name);
        if (!written.every(attribute => writable(attribute)) || new Set(names).size < names.length)
            return undefined;
        // In a document, a default that comes back needs its prefix bound where it stands, and no prefix but
        // "xml" can be bound to the namespace of "xml".
        const bound = new Set([...prefixes, node.prefix, ...all.filter(isDeclaration).map(localName),
                               ...written.filter(attribute => attribute.namespaceURI).map(({prefix}) => prefix)]);
        const isUnbound = attribute => !written.includes(attribute) && attribute.prefix && attribute.prefix !== 'xml'
                                       && attribute.namespaceURI === XML && !bound.has(attribute.prefix);
        if (withNamespaces && declarations.isDocument && all.some(isUnbound))
            return undefined;
        const inside = markupOf(childrenOf(node), withNamespaces, declarations, false, bound);
        if (inside === undefined)
            return undefined;
        const pairs = attributes.map((attribute, i) => `${names[i]}=${JSON.stringify(attribute.nodeValue)}`);
        parts.push(`<${name(node)} ${pairs.sort().join(' ')}>${inside}</>`);
    }
    if (text)
        parts.push(JSON.stringify(text));
    return parts.join('');
}

// A document parsed after a fatal error may keep declarations that cannot be read again, such as an entity
// that refers to one that was lost. Each of its entities must read in content.
function hasSoundSubset(doc, withNamespaces) {
    const doctype = itemsOf(doc.childNodes).find(child => child.nodeType === 10);
    if (!doctype)
        return true;
    const parsed = itemsOf(doctype.getEntities()).filter(entity => entity.getNotationName() === undefined);
    try {
        readers[Number(withNamespaces)].parse(`<!DOCTYPE r [${doctype.getInternalSubset() ?? ''}]>`
                                              + `<r>${parsed.map(entity => `&${entity.nodeName};`).join('')}</r>`);
        return true;
    } catch {
        return false;
    }
}

// What the document type of `doc` declares, as markup reads it: the entity of a name, and the defaults that it
// gives an element of a name, as a map from names of attributes to values (null if its declarations cannot be
// read again). Markup of an element alone declares no entity, and gives no default again. A document may be a
// plain node, without getDoctype().
const defaultsRead = new Map();
function declarationsIn(doc, isDocument) {
    const doctype = doc && itemsOf(doc.childNodes).find(child => child.nodeType === 10);
    const subset = doctype?.getInternalSubset() ?? '';
    const readDefaults = name => {
        try {
            const element = readers[0].parse(`<!DOCTYPE ${name} [${subset}]><${name}/>`).documentElement;
            return new Map(itemsOf(element.attributes).map(({nodeName, nodeValue}) => [nodeName, nodeValue]));
        } catch {
            return null;
        }
    };
    return {
        isDocument,
        entity: name => isDocument && doctype
                        && itemsOf(doctype.getEntities()).find(({nodeName}) => nodeName === name),
        defaults: name => {
            if (!doctype)
                return new Map();
            const key = `${subset}\0${name}`;
            if (!defaultsRead.has(key)) {
                if (defaultsRead.size > 1000)
                    defaultsRead.clear();
                defaultsRead.set(key, readDefaults(name));
            }
            return defaultsRead.get(key);
        },
    };
}

// `xml` parses again into the same nodes, as far as markup can tell them. An element is read alone, so
// none of its entity references is declared, and the defaults of its document are not given again.
function checkMarkup(node) {
    const doc = node.nodeType === 9 ? node : null;
    const top = doc ? childrenOf(doc) : [node];
    const parts = [node, ...descendantsOf(node)];
    const withNamespaces = parts.some(part => part.getLocalName()
                                      || part.attributes && itemsOf(part.attributes).some(a => a.getLocalName()));
    const declarations = declarationsIn(doc ?? node.getOwnerDocument(), Boolean(doc));
    if (parts.some(part => part.nodeType === 1 && !declarations.defaults(part.nodeName)))
        return;
    const before = markupOf(top, withNamespaces, declarations, Boolean(doc));
    if (before === undefined || doc && !doc.documentElement || doc && !hasSoundSubset(doc, withNamespaces))
        return;
    const xml = node.xml;
    let read;
    try {
        read = readers[Number(withNamespaces)].parse(xml);
    } catch (error) {
        throw new Error(`xml does not parse: ${error.message}\n${xml}\n${before}`);
    }
    const after = markupOf(doc ? childrenOf(read) : [read.documentElement], withNamespaces,
                           declarationsIn(read, Boolean(doc)), Boolean(doc));
    const pattern = before.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&').replaceAll(ANY_NAMESPACE, '[^}]*');
    expect(new RegExp(`^${pattern}$`).test(after),
           `xml reads back as another tree:\n${xml}\n${before}\n${after}`);
}

// What may have happened since an entry was last seen, as counts of calls.
let edits = 0, releases = 0;

function observe(entry) {
    const {object} = entry, alive = isAlive(object);
    expect(entry.alive || !alive, 'a released object came back to life');
    expect(alive || !entry.alive || entry.releases !== releases, 'an object was released by itself');
    if (alive && isNode(object)) {
        expect(identity(object) === entry.identity, `${entry.identity} became ${identity(object)}`);
        const now = look(object);
        expect(now === entry.look || entry.edits !== edits, `${entry.look} became ${now} by itself`);
        entry.look = now;
    }
    Object.assign(entry, {alive, edits, releases});
}

function check(entry) {
    observe(entry);
    if (entry.origin)
        expect(entry.alive === isAlive(entry.origin.self), 'a list and its node did not end together');
    if (entry.alive && entry.origin)
        checkList(entry.object, entry.origin);
    else if (entry.alive && isNode(entry.object))
        checkNode(entry.object);
    if (entry.alive && [1, 9].includes(entry.object.nodeType))
        checkMarkup(entry.object);
}

// The calls -----------------------------------------------------------------------------------------------

let calls = 0, succeeded = 0, lastCall;

function isExpected(error, name) {
    return error === THROWN
           || /((DOM|XML)Exception \(xmlparser 11|\(xmlparser (2[2346]|40))\)$/.test(error.message)
           || /can't convert symbol/.test(error.message)
           || name === 'setValue' && error.message.includes('unhandled exception'); // it has no handler
}

function call(name, run, self, args) {
    lastCall = name;
    ++calls;
    try {
        return {result: Reflect.apply(run, self, args)};
    } catch (error) {
        if (!isExpected(error, name))
            throw error;
    } finally {
        edits += EDITS.test(name);
        releases += RELEASES.test(name);
    }
}

function release(object) {
    call('release', isNode(object) ? XMLNodeObject.release : XMLParserObject.prototype.release, object, []);
}

function collect() {
    for (let count = below(8); count > 0 && group.length > 1; --count)
        group.splice(below(group.length), 1);
    group.forEach(observe);
    gc();
    group.forEach(observe);
}

function step() {
    const {prototype, name, run, signature} = pick(members);
    const fitting = chance(0.95) && heldOf(prototype);
    if (!fitting && chance(0.8))
        return;
    const self = fitting || wrongValue();
    // A group should outlive most of these.
    if (name === 'release' && fitting?.nodeType === 9 && chance(0.9))
        return;
    const args = argumentsFor(signature, self), wasAlive = fitting && isAlive(self);

    // A stale list or a recycled node shows best if nothing else happens in between.
    const watched = chance(0.02) ? [...group] : [];
    const lists = EDITS.test(name) && chance(0.2) ? group.filter(entry => entry.origin) : [];
    watched.forEach(observe);
    lists.forEach(check);
    const outcome = call(name, run, self, args);
    watched.forEach(observe);
    lists.forEach(check);
    succeeded += Boolean(outcome && wasAlive);

    const result = outcome?.result;
    if (/[xp]/.test(signature) && result) {
        if (chance(0.2))
            startGroup(result);
        return;
    }
    const filter = /TagName/.test(name) ? args.slice(0, name.endsWith('NS') ? 2 : 1) : [];
    const traceable = /TagName|hildNodes$/.test(name) && filter.every(text => typeof text === 'string');
    hold(result, traceable && chance(0.8) ? {self, args: filter} : undefined);
}

try {
    const parser = new XMLParserObject();
    while (calls < callCount) {
        group = pick(groups);
        if (!heldOf(XMLElementObject) || chance(0.1)) {
            parser.setFeature('namespaces', chance(0.8));
            startGroup(parser.parse(pick(TEXTS)));
        }
        for (const end = Math.min(calls + 100, callCount); calls < end;) {
            step();
            if (chance(0.3))
                check(pick(group));
        }
        if (chance(0.2))
            collect();
    }
} catch (error) {
    throw new Error(`seed ${seed}, call ${calls} (${lastCall}): ${error}\n${error.stack}`);
}
print(`${calls} calls, of which ${succeeded} succeeded on a live object`);
expect(calls < 10000 || succeeded > calls / 2, `seed ${seed}: most calls failed`);
