// Texts, comments, CDATA sections and processing instructions.

const doc = parse('<a/>');
const text = doc.createTextNode('abcdef');

// Method, arguments, result, and what is left of "abcdef". A negative count is a very large one.
const edits = [
    ['getData', [], 'abcdef', 'abcdef'],
    ['getLength', [], 6, 'abcdef'],
    ['substringData', [1, 3], 'bcd', 'abcdef'],
    ['substringData', [6, 1], '', 'abcdef'],
    ['substringData', [0, 100000], 'abcdef', 'abcdef'],
    ['substringData', [4, -1], 'ef', 'abcdef'],
    ['setData', ['x\0y'], undefined, 'x'],
    ['appendData', [null], undefined, 'abcdefnull'],
    ['insertData', [0, 5], undefined, '5abcdef'],
    ['deleteData', [1, 2], undefined, 'adef'],
    ['deleteData', [2, -1], undefined, 'ab'],
    ['replaceData', [1, 2, 'x'], undefined, 'axdef'],
    ['replaceData', [1, -1, 'x'], undefined, 'ax'],
    // -0 is the whole number 0, which the engine keeps apart from the others.
    ['substringData', [-0, 2], 'ab', 'abcdef'],
    ['substringData', [1, -0], '', 'abcdef'],
    ['insertData', [-0, 'x'], undefined, 'xabcdef'],
    ['deleteData', [-0, 1], undefined, 'bcdef'],
    ['deleteData', [1, -0], undefined, 'abcdef'],
    ['replaceData', [-0, -0, 'x'], undefined, 'xabcdef'],
];

for (const [factory, classText] of [['createTextNode', 'TextNode'], ['createComment', 'CommentNode'],
                                    ['createCDATASection', 'CDataSection']]) {
    check(edits.map(([method, args, ...outcome]) => [
        () => { const node = doc[factory]('abcdef'); return [node[method](...args), node.data]; },
        outcome, `${classText}.${method}(${args})`]));
    check([['substringData', 7, 1], ['insertData', 7, 'x'], ['deleteData', -1, 1], ['replaceData', 7, 0, 'x']].map(
        ([method, ...args]) => [() => doc[factory]('abcdef')[method](...args),
                                refused(`CharacterData.${method}`, classText), method]));
}

check([
    [() => text.appendData(), missing('CharacterData_appendData', 1)],
    [() => text.setData(), missing('CharacterData_setData', 1)],
    [() => text.substringData(1), notInteger('CharacterData_substringData', 2)],
    [() => text.insertData(1), missing('CharacterData_insertData', 2)],
    [() => text.insertData('1'), notInteger('CharacterData_insertData', 1)],
    [() => text.replaceData(1, 2), missing('CharacterData_replaceData', 3)],
    [() => text.replaceData(1, '2', converting(() => { throw 'converted'; })),
     notInteger('CharacterData_replaceData', 2)],

    // An integer is a whole number of 31 bits, however it was computed. Nothing is converted to one.
    ...[undefined, null, true, '1', 1.5, -1.5, NaN, Infinity, 2 ** 30, -(2 ** 30), new Number(1)].map(
        value => [() => text.deleteData(value, 1), notInteger('CharacterData_deleteData', 1), describe(value)]),
    [() => [text.substringData(Math.sqrt(4), 2 ** 30 - 1), text.substringData(0.5 + 0.5, 1 - 2 ** 30)],
     ['cdef', 'bcdef']],

    [() => [text.data = '\u{1F600}', text.length, text.nodeValue], ['\u{1F600}', 2, '\u{1F600}']],

    // Xerces copies a short text through a buffer on its stack, and a long one through the heap.
    ...[3998, 4095, 4096, 10000].map(length => [() => {
        text.data = 'x'.repeat(length);
        text.replaceData(1, 1, 'y');
        return [text.substringData(0, -1).length, text.substringData(1, 2)];
    }, [length, 'yx'], length]),
]);

const parent = root('<a>abcdef<![CDATA[ghi]]><?target data?></a>');
const [first, section, instruction] = [0, 1, 2].map(i => parent.childNodes[i]);
check([
    [() => [first.splitText(2).data, first.data, first.nextSibling.nodeValue], ['cdef', 'ab', 'cdef']],
    [() => [first.splitText(2).data, first.splitText(0).data, first.data], ['', 'ab', '']],
    [() => {
        const rest = section.splitText(1);
        return [rest, rest.nodeType, rest.data];
    }, [instance('Text'), 4, 'hi']],
    [() => section.splitText(2), refused('text.splitText', 'CDataSection')],
    [() => first.splitText(-1), refused('text.splitText', 'TextNode')],
    [() => { const whole = doc.createTextNode('xy'); return [whole.splitText(-0).data, whole.data]; }, ['xy', '']],
    [() => first.splitText(), notInteger('splitText', 1)],

    [() => [instruction.target, instruction.getTarget()], ['target', 'target']],
    [() => [instruction.setData(42), instruction.data], [undefined, '42']],
    [() => [instruction.data = null, instruction.getData()], [null, 'null']],
    [() => instruction.setData(), missing('processinginstruction_setData', 1)],
]);
