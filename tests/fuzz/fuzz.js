// xmlhost fuzz.js SEED CALLS [texts]: calls every member of the XML classes at random, rightly and wrongly. It
// also parses what `xml` gives for a document or an element, and compares the two trees. With "texts", it writes
// each such text on stdout, for expat.py to read as well. "cases" checks the `xml` of the trees that once fooled
// the comparison instead.
//
// Xerces recycles nodes inside its own pool, where no sanitizer sees it, so the objects that are held are
// checked as well. A script cannot ask whether two objects wrap one node: it compares their looks.
'use strict';

const isCases = scriptArgs[0] === 'cases', emitsTexts = scriptArgs.at(-1) === 'texts';
const [seed, callCount] = isCases ? [0, 0] : scriptArgs.map(Number);
if (!(isCases || seed >= 0 && callCount > 0) || scriptArgs.length > (isCases ? 1 : 2) + emitsTexts)
    throw new Error('usage: xmlhost fuzz.js SEED CALLS [texts], or fuzz.js cases [texts]');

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

// Some defaults declare a prefix, or the default namespace, otherwise than the elements around them, and also for
// names that an element takes only when it is renamed, such as p:b with a child that needs its prefix.
const DOCTYPE = `<!DOCTYPE a [
    <!NOTATION n SYSTEM "n"> <!ENTITY picture SYSTEM "picture" NDATA n> <!ENTITY t "text">
    <!ENTITY e "<b id='i3' x='&t;' p:x='3' xmlns:p='urn:p'>in<c/><!--e--></b>&t;">
    <!ENTITY f "<c>&e;<![CDATA[f]]></c><?f f?>">
    <!ELEMENT a ANY> <!ELEMENT b ANY> <!ELEMENT c (b|c)*>
    <!ATTLIST a id ID #IMPLIED y CDATA "default">
    <!ATTLIST b id ID #IMPLIED x CDATA "&t;" p:y CDATA #FIXED "fixed" xmlns:p CDATA "urn:p">
    <!ATTLIST c id ID "i4" xml:lang CDATA "en" xmlns:p CDATA "urn:c"> <!ATTLIST p:b xmlns CDATA "urn:d">
    <!ATTLIST q:b xmlns CDATA "urn:x" xmlns:p CDATA "urn:x"> <!ATTLIST x xmlns CDATA "urn:x" xmlns:p CDATA "urn:x">]>`;
const BODY = `<a id="i0" xmlns:p="urn:p" p:x="1">one<b id="i1" x="2">two<![CDATA[<3>]]><c/></b><!--four-->
    <p:b xmlns="urn:q" y="5"><c id="i2">six</c><p:x/></p:b><?seven 8?>ENTITIES</a>`;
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

// Each object held, with how the parser that made its document read it: with namespaces or without, which
// reads its `xml` again, and whether it kept every node that its entities' text holds, which it does not where
// it drops comments or white space, validates (and so drops the text of an element that may hold only elements),
// or reads on after a fatal error.
const parsedWith = new WeakMap();
const parsedBy = parser => ({
    namespaces: parser.getFeature('namespaces'),
    isWhole: parser.getFeature('comments') && parser.getFeature('element-content-whitespace')
             && !parser.getFeature('validate')
             && !parser.getFeature('http://apache.org/xml/features/continue-after-fatal-error'),
});

function hold(object, origin, parsed) {
    if (Object(object) !== object || !prototypes.includes(Object.getPrototypeOf(object)))
        return;
    parsedWith.set(object, parsed);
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

function holdSomeOf(node, parsed) {
    if (chance(0.7))
        hold(node, undefined, parsed);
    const maps = [node.attributes, node.getEntities?.(), node.getNotations?.()].filter(Boolean);
    for (const collection of [node.childNodes, ...maps]) {
        if (chance(0.1))
            hold(collection, undefined, parsed);
        itemsOf(collection).forEach(item => holdSomeOf(item, parsed));
    }
}

function newParser() {
    const parser = new XMLParserObject();
    FEATURES.filter(() => chance(0.3)).forEach(name => parser.setFeature(name, chance(0.7)));
    return parser;
}

function startGroup(document, parsed) {
    group = groups[below(groups.length)] = [];
    holdSomeOf(document, parsed);
    [document, document.createDocumentFragment(), newParser()].forEach(object => hold(object, undefined, parsed));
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

const XMLNS = 'http://www.w3.org/2000/xmlns/', XML = 'http://www.w3.org/XML/1998/namespace';
// Marks in a description: a namespace, and a part, that the tree does not tell.
const ANY_NAMESPACE = '\0', ANYTHING = '\x01', UNORDERED = '\x02', NEXT = '\x03', ORDERED = '\x04';
const quoted = JSON.stringify;
const localName = node => node.getLocalName() ?? node.nodeName;
// With namespaces, a reader takes an attribute of such a name for a declaration, whatever its namespace.
const declares = node => /^xmlns(:|$)/.test(node.nodeName);
// Whether a node has an attribute xmlns that setAttribute made, which is written as it stands.
const declaresLevel1 = node => node.attributes && itemsOf(node.attributes).some(a => a.nodeName === 'xmlns' && !a.getLocalName());
// Xerces gives an element a copy of each default with a prefix, in the namespace of xml, beside the one in the
// namespace that its prefix names, unless a text names it. No other reader makes it, and no text controls it:
// the writer gives undefined where a script has edited one, which the prediction checks.
const isCopy = attribute => attribute.namespaceURI === XML && attribute.prefix !== 'xml' && !attribute.getSpecified();
const doctypeOf = doc => doc && itemsOf(doc.childNodes).find(child => child.nodeType === 10);
// They read no external subset, as they know no place to find it.
const readers = [false, true].map(namespaces => {
    const parser = new XMLParserObject();
    parser.setFeature('namespaces', namespaces);
    parser.setFeature('http://apache.org/xml/features/nonvalidating/load-external-dtd', false);
    return parser;
});

// Of the attributes that an element of this name has, those whose value a reader takes with its white space
// collapsed: each that the document type declares of another type than CDATA, as a parse of its internal
// subset shows.
const collapsedRead = new Map();
function collapsedOf(subset, element, names) {
    const key = [subset, element, ...names].join('\0');
    if (!collapsedRead.has(key)) {
        if (collapsedRead.size > 1000)
            collapsedRead.clear();
        const pairs = names.map(name => `${name}=" x "`).join(' ');
        try {
            const read = readers[0].parse(`<!DOCTYPE ${element} [${subset}]><${element} ${pairs}/>`).documentElement;
            collapsedRead.set(key, new Set(names.filter(name => read.getAttribute(name) === 'x')));
        } catch {
            collapsedRead.set(key, new Set());
        }
    }
    return collapsedRead.get(key);
}

// The defaults that the document type of `subset` gives an element of a name, as a parse shows them.
const givenRead = new Map();
function givenOf(subset, element) {
    const key = `${subset}\0${element}`;
    if (!givenRead.has(key)) {
        if (givenRead.size > 1000)
            givenRead.clear();
        try {
            const read = readers[0].parse(`<!DOCTYPE ${element} [${subset}]><${element}/>`).documentElement;
            givenRead.set(key, new Map(itemsOf(read.attributes).map(({nodeName, nodeValue}) => [nodeName, nodeValue])));
        } catch {
            givenRead.set(key, null);
        }
    }
    return givenRead.get(key);
}

// How a reader takes the nodes of `doc`: with namespaces or without, and with each reference by its name or, as
// a reader that keeps no references does, as its entity declares. The entity's own nodes say that, where the
// document used it.
function readingOf(doc, namespaces, expands = false, isAlone = false) {
    const doctype = doctypeOf(doc);
    const subset = doctype?.getInternalSubset() ?? '';
    return {
        namespaces, expands, doctype, isAlone,
        // An element read alone lacks the defaults that its document's type gives again.
        isGivenAgain: attribute => isAlone && doctype && !attribute.getSpecified()
                                   && givenOf(subset, attribute.getOwnerElement().nodeName)?.get(attribute.nodeName)
                                      === attribute.nodeValue,
        entity: name => doctype && itemsOf(doctype.getEntities()).find(({nodeName}) => nodeName === name),
        collapsed: element => doctype && !isAlone ? collapsedOf(subset, element.nodeName,
                                                    [...new Set(itemsOf(element.attributes).map(a => a.nodeName))])
                                      : new Set(),
    };
}

// The nodes to describe, with each reference that a reader expands replaced by what it holds, or ANYTHING
// where the document never used its entity, or where its parser left out some nodes of what an entity holds.
// An entity's elements take their namespaces where it is referred to.
function* contentOf(nodes, reading, inEntity = false, depth = 0) {
    for (const node of nodes) {
        if (node.nodeType !== 5 || !reading.expands) {
            yield {node, inEntity};
            continue;
        }
        const entity = reading.entity(node.nodeName);
        if (!entity?.firstChild || entity.getSystemId() !== undefined || depth > 20 || reading.isWhole === false)
            yield ANYTHING;
        else
            yield* contentOf(childrenOf(entity), reading, true, depth + 1);
    }
}

// The name of a node as a reader takes it. With namespaces, that is its namespace and local name: the prefix
// may differ. A name of DOM Level 1 with a colon is written as it stands, so its prefix means what the
// declarations where it stands say, as does that of an element in an entity or (but to our own parser) of
// Xerces's copy of a default.
// Without a colon, an element in an entity is in the default namespace there, an attribute in none, and so is an
// element of DOM Level 1, unless a declaration of its own kind on it or around it puts it in one.
function nameOf(node, reading, inEntity) {
    if (!reading.namespaces)
        return node.nodeName;
    if (node.getLocalName() && !inEntity && (reading.isOurs || !isCopy(node)))
        return `{${quoted(node.namespaceURI ?? '')}}${node.getLocalName()}`;
    const colon = node.nodeName.indexOf(':');
    const isUntold = colon >= 0 || node.nodeType === 1 && (inEntity || chain(node, 'parentNode').some(declaresLevel1));
    return `{${isUntold ? ANY_NAMESPACE : quoted('')}}${node.nodeName.slice(colon + 1)}`;
}

// An empty literal is one, but Xerces keeps one of an entity or a notation as none, and gives a document type
// that has a system id an empty public id.
function idsOf(node) {
    const system = node.nodeType === 10 ? node.getSystemId() ?? null : node.getSystemId() || null;
    return `${quoted(node.getPublicId() || null)} ${quoted(system)}`;
}

// The nodes as markup tells them, whatever they hold: two trees that a reader cannot tell apart have one
// description. Attributes are unordered, adjacent texts are one, and what a text cannot tell is marked. The
// document type is told by its ids, its entities and notations, and (to a reader that keeps them) its internal
// subset.
function describe(nodes, reading) {
    const parts = [];
    let texts = null; // the text that runs on, in pieces between parts that are not known
    const endText = () => {
        if (texts?.length > 1) {
            const inner = texts.map(text => quoted(text).slice(1, -1)).join(ANYTHING);
            parts.push(`${texts[0] ? '"' : ''}${inner}${texts.at(-1) ? '"' : ''}`);
        } else if (texts?.[0]) {
            parts.push(quoted(texts[0]));
        }
        texts = null;
    };
    for (const item of contentOf(nodes, reading)) {
        if (item === ANYTHING || [3, 4].includes(item.node.nodeType)) {
            texts ??= [''];
            if (item === ANYTHING)
                texts.push('');
            else
                texts[texts.length - 1] += item.node.nodeValue;
            continue;
        }
        endText();
        const {node, inEntity} = item;
        switch (node.nodeType) {
        case 1: parts.push(describeElement(node, reading, inEntity)); break;
        case 5:
            parts.push(`&${node.nodeName};`);
            if (reading.isOurs && reading.isWhole)
                parts.push(`[${describe(childrenOf(node), reading)}]`);
            break;
        case 7: parts.push(`<?${node.nodeName} ${quoted(node.nodeValue)}?>`); break;
        case 8: parts.push(`<!--${quoted(node.nodeValue)}-->`); break;
        case 10: parts.push(describeDoctype(reading.doctype, reading)); break;
        default: parts.push(`<${node.nodeType} ${node.nodeName}>`);
        }
    }
    endText();
    return parts.join('');
}

// An attribute's value is that of its text and references. Xerces's copy of a default is none but to our own
// parser, with namespaces a declaration is no attribute, and a value that a reader collapses is told collapsed.
function describeElement(element, reading, inEntity) {
    const attributes = itemsOf(element.attributes), collapsed = reading.collapsed(element);
    const pairs = attributes
        .filter(attribute => !(reading.namespaces && declares(attribute)) && !reading.isGivenAgain(attribute))
        .filter(attribute => reading.isOurs || !isCopy(attribute))
        .map(attribute => {
            const name = nameOf(attribute, reading, inEntity), value = attribute.nodeValue;
            // With namespaces, one in a namespace may be written with another name than the declared one.
            const isDeclared = collapsed.has(attribute.nodeName) && !(reading.namespaces && attribute.namespaceURI);
            // Xerces takes a referred white space character for a space there too.
            const spaces = reading.expands ? / +/g : /[\t\n\r ]+/g;
            const told = isDeclared ? value.replace(spaces, ' ').replace(/^ | $/g, '') : value;
            // Sorted by what a mark leaves known.
            return {key: `${name.replace(/^\{.*\}/s, '')}=${quoted(told)}`, pair: ` ${name}=${quoted(told)}`};
        })
        .sort((a, b) => a.key < b.key ? -1 : a.key > b.key ? 1 : a.pair < b.pair ? -1 : Number(a.pair > b.pair));
    // Those that it leaves alike may stand in any order, where a mark is among them.
    const groups = [];
    for (const [i, {key, pair}] of pairs.entries())
        key === pairs[i - 1]?.key ? groups.at(-1).push(pair) : groups.push([pair]);
    const told = groups.map(group => group.length > 1 && group.some(pair => pair.includes(`{${ANY_NAMESPACE}}`))
                                     ? UNORDERED + group.join(NEXT) + ORDERED : group.join(''));
    return `<${nameOf(element, reading, inEntity)}${told.join('')}>${describe(childrenOf(element), reading)}</>`;
}

// A walk finds a plain node, without the members of a document type.
function describeDoctype(doctype, reading) {
    const declared = (map, told) => itemsOf(map).map(told).sort().join('');
    const entities = declared(doctype.getEntities(), entity => `<!ENTITY ${entity.nodeName} ${idsOf(entity)} `
                                                              + `${quoted(entity.getNotationName() ?? null)}>`);
    const notations = declared(doctype.getNotations(),
                               notation => `<!NOTATION ${notation.nodeName} ${idsOf(notation)}>`);
    const subset = reading.expands ? '' : ` ${quoted(doctype.getInternalSubset() ?? '')}`;
    return `<!DOCTYPE ${doctype.nodeName} ${idsOf(doctype)}${subset} [${entities}${notations}]>`;
}

// A description as a message shows it: print ends at NUL.
const shown = description => description.replaceAll(ANY_NAMESPACE, '*').replaceAll(ANYTHING, '...')
    .replace(/[\x02-\x04]/g, '');

// Whether `description` is `expected`, where the marks of the latter stand for anything of their kind, and so
// for the same mark.
function fits(description, expected) {
    const literal = text => text.replace(/[\\^$.*+?()[\]{}|]/g, '\\$&')
        .replaceAll(ANY_NAMESPACE, '(?:"(?:[^"\\\\]|\\\\.)*"|\0)').replaceAll(ANYTHING, '.*');
    const orders = items => items.length <= 1 ? [items]
                            : items.flatMap((item, i) => orders(items.filter((_, j) => j !== i)).map(rest => [item, ...rest]));
    const unordered = new RegExp(`${UNORDERED}(.*?)${ORDERED}`, 'gs');
    const pattern = expected.split(unordered).map((part, i) => i % 2 === 0 ? literal(part)
        : `(?:${orders(part.split(NEXT).slice(0, 5)).map(order => order.map(literal).join('')).join('|')})`).join('');
    return new RegExp(`^${pattern}$`, 's').test(description);
}

// What can be written ------------------------------------------------------------------------------------

// What no markup can hold: a character that XML does not allow, or half a surrogate pair.
const UNWRITABLE = new RegExp(['[^\t\n\r -\ud7ff\ue000-\ufffd\ud800-\udfff]', '[\ud800-\udbff](?![\udc00-\udfff])',
                               '(?<![\ud800-\udbff])[\udc00-\udfff]'].join('|'));
// And what no markup can hold in an instruction (?>, a space at the start of its data, or the target "xml" in
// any case) or a comment (--, or - at its end), as "name\0value".
const UNWRITABLE_BY_TYPE = {7: /\?>|\0\s|^xml\0/i, 8: /--|-$/};
const isDeclaration = node => node.namespaceURI === XMLNS && declares(node);

// Whether markup with namespaces can name the node so. Only an attribute declares a namespace, in the
// namespace of declarations and in no other, and it cannot declare a prefix for no namespace. Only the
// namespace of "xml" has that prefix, which an attribute in it is given in any case. A name of DOM
// Level 1 with a colon, or one that declares, would mean another thing.
function fitsNamespaces(node) {
    if (!node.getLocalName())
        return !declares(node) && !node.nodeName.includes(':');
    return declares(node) ? node.nodeType === 2 && isDeclaration(node) && (!node.prefix || node.nodeValue !== '')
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

// Whether markup can tell the nodes. With namespaces, each must fit them, and no two attributes of an element
// may have one name. A document holds no text or reference, and its type comes before its element.
function isExpressible(nodes, withNamespaces, declarations, isDocument = false, prefixes = []) {
    const name = node => !withNamespaces ? node.nodeName : `{${node.namespaceURI ?? ''}}${localName(node)}`;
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
    let hasElement = false;
    for (const [i, node] of nodes.entries()) {
        hasElement ||= node.nodeType === 1;
        const value = node.nodeType !== 3 ? undefined : nodes[i - 1]?.nodeType === 3 ? '' : textFrom(i);
        const isOutOfPlace = [3, 4, 5].includes(node.nodeType) || node.nodeType === 10 && hasElement;
        if (!writable(node, value) || isDocument && isOutOfPlace)
            return false;
        // A reference reads back as what its entity holds, which only its nodes tell, in the namespaces where
        // it stands, which this does not follow.
        if (node.nodeType === 5) {
            const entity = declarations.entity(node.nodeName);
            const parts = descendantsOf(node).flatMap(part => [part, ...(part.attributes ? itemsOf(part.attributes) : [])]);
            if (!entity || entity.getNotationName() !== undefined || !entity.firstChild
                || withNamespaces && parts.some(part => part.namespaceURI))
                return false;
        }
        if (node.nodeType !== 1)
            continue;
        const all = itemsOf(node.attributes), given = declarations.defaults(node.nodeName);
        // With namespaces, a default without a prefix is in no namespace, and an attribute in that of xml is
        // written with its prefix.
        const writtenName = attribute => withNamespaces && attribute.namespaceURI === XML
                                         ? `xml:${localName(attribute)}` : attribute.nodeName;
        const hasName = (attribute, key) => !isCopy(attribute) && writtenName(attribute) === key
                                            && !(withNamespaces && !key.includes(':') && attribute.namespaceURI);
        const written = all.filter(attribute => attribute.getSpecified()
                                                || given.get(attribute.nodeName) !== attribute.nodeValue);
        const names = written.filter(attribute => !(withNamespaces && isDeclaration(attribute))).map(name);
        if (!written.every(attribute => writable(attribute)) || new Set(names).size < names.length)
            return false;
        // Xerces makes its copy of a default again as the document type gives it, unless an attribute in the
        // namespace of xml has its local name, so never beside one as a script may leave it, and a reader of a
        // document gives each element every default of its name, unless it is written with the name of another.
        // With namespaces, one that declares binds what the tag does not declare itself, which it may.
        const xmlNames = all.filter(a => a.namespaceURI === XML).map(localName);
        const lacksCopy = key => /^(?!xmlns:)[^:]+:/.test(key) && !xmlNames.includes(key.split(':')[1]);
        if (all.some(attribute => isCopy(attribute) && given.get(attribute.nodeName) !== attribute.nodeValue)
            || withNamespaces && declarations.isDocument
               && ([...given.keys()].some(lacksCopy) || new Set(xmlNames).size < xmlNames.length)
            || declarations.isDocument && [...given.keys()].some(key => !(withNamespaces && /^xmlns(:|$)/.test(key))
                                                                        && !all.some(a => hasName(a, key)))
            || all.some(a => !written.includes(a) && written.some(w => w.nodeName === a.nodeName
                                                                    && !(withNamespaces && w.namespaceURI && !w.prefix))))
            return false;
        // No declaration in the namespace of declarations puts a name of DOM Level 1 without a colon in a namespace.
        const declaresDefault = attribute => isDeclaration(attribute) && attribute.nodeName === 'xmlns'
                                             && attribute.nodeValue !== '';
        if (withNamespaces && !node.getLocalName() && !node.nodeName.includes(':')
            && (declarations.isDocument ? all : written).some(declaresDefault))
            return false;
        // In a document, a default that comes back needs its prefix bound where it stands, and no prefix but
        // "xml" can be bound to the namespace of "xml".
        const bound = new Set([...prefixes, node.prefix, ...all.filter(isDeclaration).map(localName),
                               ...written.filter(attribute => attribute.namespaceURI).map(({prefix}) => prefix)]);
        const isUnbound = attribute => !written.includes(attribute) && attribute.prefix && attribute.prefix !== 'xml'
                                       && attribute.namespaceURI === XML && !bound.has(attribute.prefix);
        if (withNamespaces && declarations.isDocument && all.some(isUnbound))
            return false;
        if (!isExpressible(childrenOf(node), withNamespaces, declarations, false, bound))
            return false;
    }
    return true;
}

// A document parsed after a fatal error may keep declarations that cannot be read again, such as an entity
// that refers to one that was lost, or a default that XML forbids. Each of its entities must read in content,
// and each element that it gives defaults must take them.
function hasSoundSubset(doc, withNamespaces) {
    const doctype = doctypeOf(doc);
    if (!doctype)
        return true;
    const parsed = itemsOf(doctype.getEntities()).filter(entity => entity.getNotationName() === undefined);
    const subset = doctype.getInternalSubset() ?? '';
    // and each element that it gives defaults, under some namespace for each prefix of it and of its defaults
    const elements = [...new Set([...subset.matchAll(/<!ATTLIST\s+([^\s>]+)/g)].map(match => match[1]))];
    const names = elements.flatMap(name => [name, ...givenOf(subset, name)?.keys() ?? []]);
    const prefixes = new Set(names.filter(name => name.includes(':')).map(name => name.split(':')[0])
        .filter(prefix => prefix !== 'xml' && prefix !== 'xmlns'));
    const declared = withNamespaces ? [...prefixes].map(prefix => ` xmlns:${prefix}="urn:probe"`).join('') : '';
    try {
        readers[Number(withNamespaces)].parse(`<!DOCTYPE r [${subset}]><r${declared}>`
                                              + `${parsed.map(entity => `&${entity.nodeName};`).join('')}`
                                              + `${elements.map(name => `<${name}/>`).join('')}</r>`);
        return true;
    } catch {
        return false;
    }
}

// What the document type of `doc` declares, as markup reads it: the entity of a name, and the defaults that it
// gives an element of a name, as a map from names of attributes to values (null if its declarations cannot be
// read again). Markup of an element alone gives no default again.
const defaultsRead = new Map();
function declarationsIn(doc, isDocument) {
    const doctype = doctypeOf(doc);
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
        entity: name => doctype && itemsOf(doctype.getEntities()).find(({nodeName}) => nodeName === name),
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

// Whether `xml` should give the node: where markup can tell it, and its document's declarations can be read
// again, as a parser with namespaces or without them reads it.
function isWritable(node, withNamespaces) {
    const doc = node.nodeType === 9 ? node : null;
    const parts = [node, ...descendantsOf(node)];
    const declarations = declarationsIn(doc ?? node.getOwnerDocument(), Boolean(doc));
    if (parts.some(part => part.nodeType === 1 && !declarations.defaults(part.nodeName)))
        return false;
    // A document reached as a plain node has no documentElement.
    if (doc && (!childrenOf(doc).some(child => child.nodeType === 1) || !hasSoundSubset(doc, withNamespaces)))
        return false;
    return isExpressible(doc ? childrenOf(doc) : [node], withNamespaces, declarations, Boolean(doc));
}

// The checks of xml -----------------------------------------------------------------------------------------

// What docs/api.md says a text loses, so that a reader fails or reads otherwise: a reference to an entity that
// the text does not declare, and, with namespaces, a name of DOM Level 1 with a colon, whose prefix means what
// the declarations where it stands say, and which no reader takes where none binds it.
function documentedLoss(nodes, doc, namespaces) {
    const entities = doctypeOf(doc)?.getEntities?.();
    const all = nodes.flatMap(node => [node, ...descendantsOf(node)]);
    const attributes = all.flatMap(node => node.attributes ? itemsOf(node.attributes) : []);
    const isUndeclared = node => node.nodeType === 5 && !(entities && entities.getNamedItem(node.nodeName));
    if ([...all, ...attributes.flatMap(childrenOf)].some(isUndeclared))
        return 'reference';
    const isColonName = node => !node.getLocalName() && node.nodeName.includes(':');
    return namespaces && [...all.filter(node => node.nodeType === 1), ...attributes].some(isColonName) ? 'prefix' : null;
}

// `xml` reads back, with the namespaces of the parser that made the document, as the same tree: an element's
// under the declarations of its document, so that its references and the defaults that it leaves out mean what
// they meant there. Texts for another reader go to stdout. Whether `xml` should have been defined is checked
// apart.
function checkMarkup(node, parsed) {
    if (typeof parsed?.namespaces !== 'boolean')
        return; // made by a call on no object that a parse gave
    const {namespaces, isWhole} = parsed;
    const xml = node.xml, isDocument = node.nodeType === 9;
    const doc = isDocument ? node : node.getOwnerDocument();
    const nodes = isDocument ? childrenOf(node) : [node];
    if (xml !== undefined) {
        const loss = isDocument && !hasSoundSubset(doc, namespaces) ? 'subset'
                     : documentedLoss(nodes, isDocument && doc, namespaces);
        if (emitsTexts && namespaces && !loss) {
            const tree = describe(nodes, {...readingOf(doc, true, true, !isDocument), isWhole});
            print(JSON.stringify({text: xml, tree, whole: isDocument, call: calls}));
        }
        if (loss !== 'reference')
            checkReading(xml, nodes, readingOf(doc, namespaces, false, !isDocument), isDocument, loss, isWhole);
    }
    // Where it reads back, a text could tell the tree, whatever the prediction says.
    expect(xml !== undefined || !isWritable(node, namespaces),
           `xml should not be undefined:\n${shown(describe(nodes, readingOf(doc, namespaces)))}`);
}

function checkReading(text, nodes, reading, isDocument, loss, isWhole) {
    // Our own parser reads it back: it makes Xerces's copies, and a reference holds what its entity does, as the
    // parser that made the document read it, where that kept every node.
    const ours = {isOurs: true, isWhole};
    const expected = describe(nodes, {...reading, ...ours});
    let read;
    try {
        read = readers[Number(reading.namespaces)].parse(text);
    } catch (error) {
        if (loss)
            return;
        throw new Error(`xml does not parse: ${error.message}\n${text}\n${shown(expected)}`);
    }
    const found = describe(isDocument ? childrenOf(read) : [read.documentElement],
                           {...readingOf(read, reading.namespaces), ...ours});
    expect(fits(found, expected), `xml reads back as another tree:\n${text}\n${shown(expected)}\n${found}`);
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
        checkMarkup(entry.object, parsedWith.get(entry.object));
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

    // What a call gives belongs to the document of `this`, but a parser's. Converting an argument may have set
    // the feature that a parse used.
    const result = outcome?.result;
    if (/[xp]/.test(signature) && result) {
        if (chance(0.2))
            startGroup(result, parsedBy(self));
        return;
    }
    // A setter gives what it was given, which may be of another document.
    if (name.endsWith('='))
        return;
    const filter = /TagName/.test(name) ? args.slice(0, name.endsWith('NS') ? 2 : 1) : [];
    const traceable = /TagName|hildNodes$/.test(name) && filter.every(text => typeof text === 'string');
    hold(result, traceable && chance(0.8) ? {self, args: filter} : undefined, parsedWith.get(self));
}

// Puts a reference to the entity of this name in a new attribute of the document's element, or at its end.
function referredIn(place, name) {
    return doc => {
        const reference = doc.createEntityReference(name);
        if (place === 'value') {
            const attribute = doc.createAttribute('k');
            attribute.appendChild(reference);
            doc.documentElement.setAttributeNode(attribute);
        } else {
            doc.documentElement.appendChild(reference);
        }
        return doc;
    };
}

// Appends an element e, with an attribute in a namespace, to the document's element.
function withNewE(doc) {
    const element = doc.createElementNS('', 'e');
    element.setAttributeNS('urn:p2', 'p:a', 'x');
    doc.documentElement.appendChild(element);
    return doc;
}

// Trees whose `xml` did not read back as they are, each made by a call on the document that the text parses into
// (by a parser with namespaces unless it says "without", which opens files in this folder), which gives the node
// to check. Each failed on the writer of its time, and was caught by this comparison.
const CASES = [
    ['an empty system id of an entity', '<!DOCTYPE d [<!ENTITY e SYSTEM "">]><d/>', doc => doc],
    ['an empty system id of a document type', '<!DOCTYPE d SYSTEM ""><d/>', doc => doc],
    ['a comment in the internal subset', '<!DOCTYPE d [<!--c-->]><d/>', doc => doc],
    ['an attribute set by a node of another prefix', '<r xmlns:a="urn:a" a:k="1"/>', doc => {
        doc.documentElement.setAttributeNode(doc.createAttributeNS('urn:a', 'b:k'));
        return doc;
    }],
    ['an attribute named as the prefix that another is given', '<r xmlns:ns1="v"/>', doc => {
        doc.documentElement.setAttributeNS('u', 'a', '1');
        doc.documentElement.setAttribute('ns1:a', '2');
        return doc;
    }],
    ['an instruction whose target has a colon', '<r/>', doc => {
        doc.documentElement.appendChild(doc.createProcessingInstruction('p:i', 'x'));
        return doc;
    }],
    ['a document without an element', '<!--c--><r/>', doc => {
        doc.removeChild(doc.documentElement);
        return doc;
    }],
    ['a default that a namespaced attribute of its name took away', '<!DOCTYPE r [<!ATTLIST r k CDATA "d">]><r/>',
     doc => {
        const root = doc.documentElement;
        root.setAttributeNode(doc.createAttributeNS('urn:m', 'k'));
        root.removeAttributeNode(root.getAttributeNodeNS('urn:m', 'k'));
        return doc;
    }],
    ['an element renamed to a name with a default', '<!DOCTYPE r [<!ATTLIST p:e k CDATA "d">]>'
     + '<r xmlns:p="urn:p" xmlns:q="urn:p"><q:e/></r>', doc => {
        doc.documentElement.firstChild.setPrefix('p');
        return doc;
    }],
    ['two defaults whose prefixed names share a local name', '<!DOCTYPE r [<!ATTLIST e ns1:a CDATA "n1" '
     + 'p:a CDATA "pa">]><r/>', withNewE],
    ['an attribute that takes the prefix of a default', '<!DOCTYPE r [<!ATTLIST e ns1:a CDATA "n1">]><r/>', withNewE],
    ['a name of DOM Level 1 beside a default namespace that no name needs', '<p:g xmlns:p="urn:d" xmlns="urn:x"/>',
     doc => {
        doc.documentElement.appendChild(doc.createElement('f'));
        return doc;
    }],
    ['a name of DOM Level 1 that declares a default namespace', '<r/>', doc => {
        const element = doc.createElement('e');
        element.setAttributeNS(XMLNS, 'xmlns', 'urn:x');
        doc.documentElement.appendChild(element);
        return doc;
    }],
    ['an entity whose prefix is no longer declared', '<!DOCTYPE s [<!ENTITY pq "<p:w/>">]><s xmlns:p="urn:s">&pq;</s>',
     doc => {
        doc.documentElement.removeAttribute('xmlns:p');
        return doc;
    }],
    ['a value that refers to an external entity through another', '<!DOCTYPE r [<!ENTITY ext SYSTEM "ext.txt">'
     + '<!ENTITY e "a&ext;b">]><r>&e;</r>', referredIn('value', 'e')],
    ['a value that refers to predefined entities through another', '<!DOCTYPE r [<!ENTITY p "x&lt;&amp;&quot;y">]>'
     + '<r>&p;</r>', referredIn('value', 'p')],
    ['a reference to an entity that was never used', '<!DOCTYPE r [<!ENTITY e "<b>">]><r/>', referredIn('content', 'e')],
    ['a reference to an entity that was used only in a value', '<!DOCTYPE r [<!ENTITY e "tx">]><r a="&e;"/>',
     referredIn('content', 'e')],
    ['a default whose copy in the namespace of xml is gone', '<!DOCTYPE p:c [<!ATTLIST p:c p:b CDATA "v">]>'
     + '<p:c xmlns:p="urn:c"/>', doc => {
        doc.documentElement.removeAttributeNS('urn:c', 'b');
        return doc;
    }],
    ['a copy in the namespace of xml beside an attribute of its local name', '<!DOCTYPE c [<!ATTLIST c p:b CDATA "v">]>'
     + '<c xmlns:p="urn:c"/>', doc => {
        const attribute = doc.createAttributeNS(XML, 'xml:b');
        doc.documentElement.setAttributeNode(attribute);
        return doc;
    }],
    ['a name that starts with a colon beside a default of the rest', 'without <!DOCTYPE r [<!ATTLIST r y CDATA "d">]>'
     + '<r :y=""/>', doc => doc],
    ['a reference to an unparsed entity', '<!DOCTYPE r [<!NOTATION n SYSTEM "n"><!ENTITY u SYSTEM "u" NDATA n>]><r/>',
     referredIn('content', 'u')],
    ['an entity under an element whose declaration gave way to it, where a default binds its prefix otherwise',
     '<!DOCTYPE a [<!ATTLIST b xmlns:p CDATA "urn:1"><!ENTITY e "<p:c/>">]>'
     + '<a xmlns:p="urn:2"><b xmlns:p="urn:2">&e;</b></a>', doc => {
        doc.getElementsByTagName('b').item(0).getAttributeNode('xmlns:p').value = 'urn:9';
        return doc;
    }],
    ...[['a prefix', 'xmlns:p CDATA "urn:1">]><r xmlns:p="urn:2" xmlns:q="urn:3"><q:b><p:a/></q:b></r>'],
        ['the default namespace', 'xmlns CDATA "urn:1">]><r xmlns="urn:3" xmlns:q="urn:3"><q:b><c/></q:b></r>']]
        .map(([what, rest]) => [`an element renamed to one whose default binds ${what} otherwise`,
                                `<!DOCTYPE r [<!ATTLIST b ${rest}`, doc => {
            doc.documentElement.firstChild.setPrefix('');
            return doc;
        }]),
];

function runCases() {
    const failed = CASES.filter(([name, text, made]) => {
        const namespaces = !text.startsWith('without ');
        const parser = new XMLParserObject();
        parser.setFeature('namespaces', namespaces);
        parser.setFeature('http://apache.org/xml/features/nonvalidating/load-external-dtd', false);
        parser.setFeature('http://apache.org/xml/features/disable-default-entity-resolution', false);
        try {
            checkMarkup(made(parser.parse(text.replace(/^without /, ''))), {namespaces, isWhole: true});
            return false;
        } catch (error) {
            print(`${name}: ${error.message}`);
            return true;
        }
    });
    print(`${CASES.length - failed.length} passed, ${failed.length} failed`);
    expect(failed.length === 0, 'a case failed');
}

function fuzz() {
    print(`seed ${seed}`);
    try {
        const parser = new XMLParserObject();
        while (calls < callCount) {
            group = pick(groups);
            if (!heldOf(XMLElementObject) || chance(0.1)) {
                parser.setFeature('namespaces', chance(0.8));
                startGroup(parser.parse(pick(TEXTS)), parsedBy(parser));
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
}

if (isCases)
    runCases();
else
    fuzz();
