// Run under limits on the process's data near what a tree of 300,000 levels takes: its parse fails as a
// refused one does, or gives the tree where the memory is enough. Either way the parser goes on, and
// collecting it at the end frees nothing twice.

const DEPTH = 300000;
const parser = parserWith({namespaces: false});
const outcome = attempt(() => parser.parse('<a>'.repeat(DEPTH) + 'text' + '</a>'.repeat(DEPTH))).text;
check([
    [() => [failedParse.text, instance('Document').text].includes(outcome), true, outcome],
    [() => parser.parse('<r x="1"/>').documentElement.getAttribute('x'), '1'],
]);
