// Documents by URL, from the server that serve.py runs on the loopback, whose URL is the argument. Each is
// larger than one of libcurl's writes.

const [server] = scriptArgs;
const rootOf = name => new XMLParserObject().parseURI(`${server}/docs/${name}`).documentElement;

check([
    [() => {
        const items = rootOf('large.xml').getElementsByTagName('i');
        return [items.length, items.item(0).getTextContent(), items.item(99999).getTextContent()];
    }, [100000, '0', '99999']],
    [() => {
        const text = rootOf('entity.xml').getTextContent();
        return [text.length, text === 'abcdefghij'.repeat(20000)];
    }, [200000, true]],
    [() => rootOf('absent.xml'), failedParseURI],
    [() => rootOf('absent-dtd.xml'), failedParseURI],
    [() => rootOf('moved.xml').childNodes.length, 100000],
    [() => rootOf('away-dtd.xml'), failedParseURI],
]);
