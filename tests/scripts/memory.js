// Documents that a script drops are freed soon enough, without its calling gc().

function megabytes(measure) {
    const status = root('<!DOCTYPE a [<!ENTITY e SYSTEM "/proc/self/status">]><a>&e;</a>', OPEN).getTextContent();
    return new RegExp(`${measure}:\\s*(\\d+) kB`).exec(status)[1] / 1024;
}
const peakMegabytes = () => megabytes('VmHWM');

// A new prefix for an attribute takes nothing from the document's memory.
const renamed = root('<r xmlns:m="urn:u" m:x="1"/>');
const before = megabytes('VmRSS');
for (let i = 0; i < 200000; i++)
    renamed.setAttributeNS('urn:u', i % 2 ? 'm:x' : 'z:x', 'value');
const growth = megabytes('VmRSS') - before;
check([[() => growth < 10, true, `after growing by ${growth} MB`]]);

const record = '<record id="1"><name>a name</name><value>a value</value></record>';
const megabyte = `<records>${record.repeat(2 ** 20 / record.length)}</records>`;

const parser = new XMLParserObject();
for (let i = 0; i < 500; i++)
    parser.parse(megabyte);

const peak = peakMegabytes();
check([[() => peak < 500, true, `with a peak of ${peak} MB`]]);
