// Documents that a script drops are freed soon enough, without its calling gc().

function peakMegabytes() {
    const status = root('<!DOCTYPE a [<!ENTITY e SYSTEM "/proc/self/status">]><a>&e;</a>', OPEN).getTextContent();
    return /VmHWM:\s*(\d+) kB/.exec(status)[1] / 1024;
}

const record = '<record id="1"><name>a name</name><value>a value</value></record>';
const megabyte = `<records>${record.repeat(2 ** 20 / record.length)}</records>`;

const parser = new XMLParserObject();
for (let i = 0; i < 500; i++)
    parser.parse(megabyte);

const peak = peakMegabytes();
check([[() => peak < 500, true, `with a peak of ${peak} MB`]]);
