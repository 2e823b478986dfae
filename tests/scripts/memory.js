// Documents that a script drops are freed soon enough, without its calling gc().

// The process's peak, VmHWM, or what it holds now, VmRSS.
function megabytes(field) {
    const status = root('<!DOCTYPE a [<!ENTITY e SYSTEM "/proc/self/status">]><a>&e;</a>', OPEN).getTextContent();
    return new RegExp(`${field}:\\s*(\\d+) kB`).exec(status)[1] / 1024;
}

// What the internal subset's text takes is counted as the parse's, and a declaration that a parameter entity
// makes again is ignored, as Xerces ignores it. Here each %big; would have written 60 KB again.
const repeating = `<!ENTITY % big "<!ENTITY x '${'&#38;#37;'.repeat(5000)}'>">${'%big;'.repeat(10000)}`;
const instructions = `<!ENTITY % pi "<?pi ${'&#34;'.repeat(10000)}?>">${'%pi;'.repeat(20000)}`;
check([
    [() => {
        const subset = parse(`<!DOCTYPE a [${repeating}]><a/>`).getDoctype().getInternalSubset();
        return root(`<!DOCTYPE a [${subset}]><a>&x;</a>`).getTextContent() === '%'.repeat(5000);
    }, true],
    [() => parse(`<!DOCTYPE a [${instructions}]><a/>`), failedParse],
]);
// A refused parse ends soon, and what it allocated is freed: ten of the first would otherwise hold a gigabyte.
const quickly = (action, seconds = 5) => () => {
    const start = Date.now();
    const outcome = attempt(action).text;
    return Date.now() - start < seconds * 1000 ? outcome : `after ${Date.now() - start} ms`;
};
check([
    ...Array.from({length: 10}, (_, i) => [quickly(() => new XMLParserObject().parseURI('docs/model-12.xml')), failedParseURI.text, i]),
    // The bytes of a file count once they have been read, not by its size: each of these is followed by
    // gigabytes of zeros.
    [quickly(() => new XMLParserObject().parseURI('docs/sparse-entity.xml')), failedParseURI.text],
    [quickly(() => new XMLParserObject().parseURI('docs/bomb-tail.xml')), failedParseURI.text],
    // Xerces parses an included document inside a handler of every exception: the refusal of the first
    // inclusion refuses the rest.
    [quickly(() => parserWith({DoXI: true}).parseURI('docs/include-amplifying-200.xml')), failedParseURI.text],
    // A content model of a few hundred bytes, which builds a large automaton.
    [quickly(() => parserWith({validate: true}).parse(`<!DOCTYPE r [<!ELEMENT r ((a|b)*,a${',(a|b)'.repeat(22)})>]><r/>`),
             10), failedParse.text],
]);
const subsetPeak = megabytes('VmHWM');
check([[() => subsetPeak < 400, true, `with a peak of ${subsetPeak} MB`]]);

// A new prefix for an attribute takes nothing from the document's memory.
const renamed = root('<r xmlns:m="urn:u" m:x="1"/>');
const before = megabytes('VmRSS');
for (let i = 0; i < 200000; i++)
    renamed.setAttributeNS('urn:u', i % 2 ? 'm:x' : 'z:x', 'value');
const growth = megabytes('VmRSS') - before;
check([[() => growth < 10, true, `after growing by ${growth} MB`]]);

// A read keeps nothing with the document: here each would keep 28 KB.
const KB14 = 14 * 1024;
const numbers = Array.from({length: KB14}, (_, i) => i.toString(36)).join(' ').slice(0, 4 * KB14);
const texts = parse(`<a><b>${numbers.slice(0, KB14)}</b><c>${numbers}</c></a>`);
const [b, c] = ['b', 'c'].map(name => texts.getElementsByTagName(name)[0]);
const beforeReads = megabytes('VmRSS');
let read = 0;
for (let i = 0; i < 30000; i++)
    read += b.getTextContent().length + c.childNodes[0].substringData(i, KB14).length;
const readGrowth = megabytes('VmRSS') - beforeReads;
check([[() => [read, readGrowth < 100], [60000 * KB14, true], `after growing by ${readGrowth} MB`]]);

// What a script owns goes back to Xerces's pool once it is collected, for the next node to use. Here each
// turn would otherwise keep 20 KB.
const big = 'x'.repeat(10000);
const owner = parse(`<a><b>${big}</b><c/></a>`);
const [full, bare] = ['b', 'c'].map(name => owner.getElementsByTagName(name)[0]);
check([
    () => owner.importNode(full, true),
    () => { bare.setAttribute('k', big); bare.removeAttributeNode(bare.getAttributeNode('k')); },
    () => { bare.setAttribute('k', big); bare.attributes.removeNamedItem('k'); },
].map(turn => [() => {
    gc();
    const before = megabytes('VmRSS');
    for (let i = 1; i <= 5000; i++) {
        turn();
        if (i % 100 === 0)
            gc();
    }
    gc();
    return megabytes('VmRSS') - before < 30;
}, true, turn]));

const record = '<record id="1"><name>a name</name><value>a value</value></record>';
const megabyte = `<records>${record.repeat(2 ** 20 / record.length)}</records>`;

const parser = new XMLParserObject();
for (let i = 0; i < 500; i++)
    parser.parse(megabyte);

const peak = megabytes('VmHWM');
check([[() => peak < 500, true, `with a peak of ${peak} MB`]]);
