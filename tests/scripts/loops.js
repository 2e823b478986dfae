// A loop over a list takes linear time. In quadratic time, these would far outlast the test's time limit.

const COUNT = 200000;
const doc = parse(`<r>${'<i k="v">t</i>'.repeat(COUNT)}</r>`);
const r = doc.documentElement;

// Each gives the number of items that it has met.
const loops = [
    list => { let n = 0; for (let i = 0; i < list().length; i++) n += list().item(i).nodeType; return n; },
    list => { let n = 0; for (let i = list().getLength() - 1; i >= 0; i--) n += list()[i].nodeType; return n; },
    list => {
        const kept = list();
        let i = 0;
        for (; i < kept.length; i++) {
            kept(i).setAttribute('k', i);
            kept(i).firstChild.nodeValue = i;
        }
        return i;
    },
];

check([() => r.childNodes, () => doc.getElementsByTagName('i'), () => r.getElementsByTagNameNS('*', 'i')].flatMap(
    list => loops.map(loop => [() => loop(list), COUNT, `${loop} over ${list}`])));
