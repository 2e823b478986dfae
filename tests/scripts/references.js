// The limit on the expansion of entities grows with the input, so many plain references are no bomb.

const megabyte = `<!DOCTYPE a [<!ENTITY e "x">]><a>${'&e;  '.repeat(200000)}</a>`;

check([
    [() => root(megabyte).childNodes.length, 400000],
    [() => parserWith().parseURI('docs/references.xml').documentElement.childNodes.length, 60000],
]);
