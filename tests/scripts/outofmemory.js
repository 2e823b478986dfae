// Run with a limit on the process's data: Xerces runs out of memory where nothing bounds a parse, and that is
// a failed parse too. The parser stays usable.

const long = `<!ENTITY e "${'x'.repeat(50000)}">`;
const parser = parserWith(OPEN);
check([
    [() => parser.parse(`<!DOCTYPE r [${long}]><r>${'&e;'.repeat(20000)}</r>`), failedParse],
    [() => parser.parse(`<!DOCTYPE r [${long}]><r a="${'&e;'.repeat(10000)}"/>`), failedParse],
    [() => parser.parse('<a><b/></a>').documentElement.xml, '<a><b/></a>'],
]);
