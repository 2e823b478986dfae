// The build puts this in front of every script test. A test is a table for check(): each row is a function
// and what it must give or throw. The rows run in order.

class Outcome {
    constructor(text) { this.text = text; }
}

const instance = kind => new Outcome(`[object XML${kind}Object]`);
const thrown = text => new Outcome(`throws ${text}`);
const report = (number, text) => thrown(`Error: ${text} (xmlparser ${number})`);
const missing = (label, position) => report(22, `${label}: argument ${position} is missing`);
const notInteger = (label, position) => report(23, `${label}: argument ${position} must be an integer`);
const notBoolean = (label, position) => report(24, `${label}: argument ${position} must be a boolean`);
const notNode = (label, position) => report(26, `${label}: argument ${position} must be a DOMNode`);
const notAttribute = label => report(26, `${label}: argument 1 must be a DOMAttr`);
const refused = (member, classText) => report(11, `${member} on ${classText} failed with DOMException`);
const failedParse = report(11, 'parser.parse on Parser failed with XMLException');
const failedParseURI = report(11, 'parser.parseURI on Parser failed with XMLException');

function describe(value) {
    if (value instanceof Outcome)
        return value.text;
    if (Array.isArray(value))
        return `[${value.map(describe).join(', ')}]`;
    return typeof value === 'string' ? JSON.stringify(value) : String(value);
}

// What the function gives or throws. The engine words its own errors, so only their type is kept.
function attempt(action) {
    try {
        return new Outcome(describe(action()));
    } catch (error) {
        return thrown(error instanceof TypeError ? 'TypeError' : error);
    }
}

// A row made in a loop has a third item that tells it from the others.
function check(rows) {
    const failures = [];
    for (const [action, expected, subject = ''] of rows) {
        const actual = attempt(action).text;
        if (actual !== describe(expected))
            failures.push(`${action} ${subject}\n    expected ${describe(expected)}\n    but got  ${actual}`);
    }
    if (failures.length > 0)
        throw new Error(`${failures.length} of ${rows.length} rows failed:\n${failures.join('\n')}`);
}

const OPEN = {'http://apache.org/xml/features/disable-default-entity-resolution': false};
const GO_ON = {'http://apache.org/xml/features/continue-after-fatal-error': true};

function parserWith(features = {}) {
    const parser = new XMLParserObject();
    for (const [name, value] of Object.entries(features))
        parser.setFeature(name, value);
    return parser;
}

const parse = (text, features) => parserWith(features).parse(text);
const root = (text, features) => parse(text, features).documentElement;
const names = list => Array.from({length: list.getLength()}, (_, i) => list.item(i).nodeName).join(' ');

// An argument that runs `action` when it is converted.
const converting = (action, text = 'x') => ({toString() { action(); return text; }});

