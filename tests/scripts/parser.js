// The parser: its arguments, what counts as a failed parse, encodings, features and release.

const ADOPTS = 'http://apache.org/xml/features/dom/user-adopts-DOMDocument';
const parser = new XMLParserObject();

// Exactly one string. The report's number is always one more than the count of arguments.
check([['parse', 'parse'], ['loadXML', 'parse'], ['parseURI', 'parseURI'], ['load', 'parseURI']].flatMap(
    ([method, label]) => [
        [() => parser[method](), missing(label, 1), method],
        [() => parser[method](new String('<a/>')), missing(label, 2), method],
        [() => parser[method]('<a/>', true), missing(label, 3), method],
        [() => XMLParserObject.prototype[method](), missing(label, 1), method],
        [() => XMLParserObject.prototype[method]('<a/>'), undefined, method],
    ]));

// What is not well-formed. A NUL ends nothing: the whole text is read, and XML allows a NUL nowhere.
check(['', 'text', '<a><b>1</b><b>2', '<a/><b/>', '<a>&undeclared;</a>', '<p:a/>', '<a>\x01</a>',
       '<!DOCTYPE a [<!ENTITY e "&e;">]><a>&e;</a>', '<!DOCTYPE a [<!ENTITY e "<b>">]><a>&e;</a>',
       '<a>kept</a>\0<b>dropped</b>', '<a/>\0', '\0<a/>', '<a>\0</a>', '<a\0/>', '<a\0b="1"/>', '<a b="\0"/>',
       '<a><!--\0--></a>', '<a><?p \0?></a>', '<a><![CDATA[\0]]></a>'].flatMap(text => [
    [() => parser.parse(text), failedParse, JSON.stringify(text)],
    [() => parser.loadXML('<ok/>').documentElement.xml, '<ok/>', JSON.stringify(text)],
]));

const invalid = '<!DOCTYPE a [<!ELEMENT a EMPTY>]><a><b/></a>';
const unicode = 'é€\u{1F600}';
const declaring = encoding => `<?xml version="1.0" encoding="${encoding}"?><a>${unicode}</a>`;

check([
    [() => parser.parse('<a/>'), instance('Document')],
    [() => [parser.parse('<a/>'), parser.parse('<b/>')].map(doc => doc.firstChild.nodeName), ['a', 'b']],
    [() => names(root('<a> <b/> </a>').childNodes), '#text b #text'],
    [() => names(root('<!DOCTYPE a [<!ELEMENT a (b)><!ELEMENT b EMPTY>]><a> <b/> </a>', {validate: true}).childNodes),
     'b'],

    [() => root('<a><b>1</b><b>2', GO_ON).firstChild.xml, '<b>1</b>'],
    [() => root(invalid, {validate: true}).xml, '<a><b/></a>'],
    [() => root(invalid, {validate: true, 'http://apache.org/xml/features/validation-error-as-fatal': true}),
     failedParse],
    // Xerces throws at this one, where it reports the others.
    [() => parser.parse('<?xml version="1.5"?><a/>'), refused('parser.parse', 'Parser')],

    // A script's string is text already, whatever it declares.
    ...['ISO-8859-1', 'UTF-16', 'US-ASCII'].map(
        encoding => [() => root(declaring(encoding)).getTextContent(), unicode, encoding]),
    [() => root(parse(declaring('UTF-8')).xml).getTextContent(), unicode],
    [() => root('\uFEFF<a/>').xml, '<a/>'],

    [() => parser.setFeature(), missing('parser_setFeature', 1)],
    [() => parser.setFeature('comments'), notBoolean('parser_setFeature', 2)],
    [() => parser.canSetFeature(), missing('parser_canSetFeature', 1)],
    [() => parser.canSetFeature('comments', 1), notBoolean('parser_canSetFeature', 2)],
    [() => parser.getFeature(), missing('parser_getFeature', 1)],
    [() => parser.getFeature('unknown'), refused('parser.getFeature', 'Parser')],
    [() => [parser.canSetFeature('unknown', true), parser.setFeature('unknown', true)], [false, undefined]],
    [() => parser.getFeature('error-handler'), true],
    [() => [parser.canSetFeature('comments', false), parser.getFeature('comments')], [true, true]],
    [() => [parser.setFeature('comments', false), parser.getFeature('comments')], [undefined, false]],
    [() => parser.parse('<a><!--c--></a>').documentElement.xml, '<a/>'],
    [() => root('<a><!--c--></a>').xml, '<a><!--c--></a>'],

    // Xerces ignores the case of a feature's name.
    [() => [parser.canSetFeature(ADOPTS, false), parser.canSetFeature(ADOPTS, true)], [false, true]],
    [() => { parser.setFeature(ADOPTS.toUpperCase(), false); return parser.getFeature(ADOPTS); }, true],
]);

const kept = parser.parse('<kept/>');
check([
    [() => [parser.resetDocumentPool(), kept.firstChild.xml], [undefined, '<kept/>']],
    [() => [parser.release(), kept.firstChild.xml], [undefined, '<kept/>']],
    [() => [parser.release(), parser.getFeature(), parser.parse('<a/>')], [undefined, undefined, undefined]],
    [() => parser.parse(), missing('parse', 1)],
]);

// A refused parse throws its parser away, and the new one has the same features: those set, and those that
// they set in turn.
const features = ['validate', 'validate-if-schema', 'comments', 'namespaces', 'entities', 'element-content-whitespace',
    'http://apache.org/xml/features/validation/schema', 'http://apache.org/xml/features/validation/cache-grammarFromParse',
    'http://apache.org/xml/features/validation/use-cachedGrammarInParse', 'DoXI'];
const changed = parserWith({'validate-if-schema': true, comments: false, namespaces: false,
    'http://apache.org/xml/features/validation/cache-grammarFromParse': true,
    'http://apache.org/xml/features/validation/use-cachedGrammarInParse': false});
const before = features.map(name => changed.getFeature(name));
check([
    [() => changed.parse(`<!DOCTYPE a [<!ENTITY l "${'<a/>'.repeat(100000)}">]><a>${'&l;'.repeat(1000)}</a>`),
     failedParse],
    [() => features.map(name => changed.getFeature(name)), before],
    [() => before.filter(Boolean).length, 5],
    [() => changed.parse('<a><!--c--></a>').documentElement.xml, '<a/>'],
]);
