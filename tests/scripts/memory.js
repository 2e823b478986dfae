// Documents that a script drops are freed soon enough, without its calling gc().

function peakMegabytes() {
    const status = root('<!DOCTYPE a [<!ENTITY e SYSTEM "/proc/self/status">]><a>&e;</a>', OPEN).getTextContent();
    return /VmHWM:\s*(\d+) kB/.exec(status)[1] / 1024;
}

// A read keeps nothing with the document: here each would keep 28 KB.
const KB14 = 14 * 1024;
const numbers = Array.from({length: KB14}, (_, i) => i.toString(36)).join(' ').slice(0, 4 * KB14);
const texts = parse(`<a><b>${numbers.slice(0, KB14)}</b><c>${numbers}</c></a>`);
const [b, c] = ['b', 'c'].map(name => texts.getElementsByTagName(name)[0]);
let read = 0;
for (let i = 0; i < 30000; i++)
    read += b.getTextContent().length + c.childNodes[0].substringData(i, KB14).length;
const readPeak = peakMegabytes();
check([[() => [read, readPeak < 200], [60000 * KB14, true], `with a peak of ${readPeak} MB`]]);

const record = '<record id="1"><name>a name</name><value>a value</value></record>';
const megabyte = `<records>${record.repeat(2 ** 20 / record.length)}</records>`;

const parser = new XMLParserObject();
for (let i = 0; i < 500; i++)
    parser.parse(megabyte);

const peak = peakMegabytes();
check([[() => peak < 500, true, `with a peak of ${peak} MB`]]);
