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

// Edits at either end of a child list, and under the elements of a tag-name list, keep what the list has found.
// Counting again at each turn would take hours.
const MANY = 1000000;
const wide = () => parse(`<r>${'<c/>'.repeat(MANY)}</r>`).documentElement;

check([
    [() => {
        const list = doc.getElementsByTagName('i');
        let i = 0;
        for (; i < list.length; i++)
            list[i].appendChild(doc.createElement('c'));
        return [i, doc.getElementsByTagName('c').length];
    }, [COUNT, COUNT]],
    [() => {
        const parent = wide(), list = parent.childNodes;
        let n = 0;
        for (; list.length > 0; n++)
            parent.removeChild(list[0]);
        return n;
    }, MANY],
    [() => {
        const parent = wide(), list = parent.childNodes;
        let n = 0;
        for (let i = list.length - 1; i >= 0; i--, n++)
            parent.removeChild(list[i]);
        return [n, list.length];
    }, [MANY, 0]],
    [() => {
        const parent = doc.createElement('e');
        let n = 0;
        for (let i = 0; i < MANY; i++) {
            parent.appendChild(doc.createElement('c'));
            n += parent.childNodes.length === i + 1;
        }
        return n;
    }, MANY],
    [() => {
        const parent = doc.createElement('e');
        parent.appendChild(doc.createTextNode('last'));
        let n = 0;
        for (let i = 0; i < MANY; i++) {
            parent.insertBefore(doc.createTextNode(i), parent.firstChild);
            n += parent.childNodes[0].data == i && parent.childNodes.length === i + 2;
        }
        return n;
    }, MANY],
]);
