// Reads a library's stock list, prints it, and writes an order for the books that are running out.
//
//     scripts/run examples/restock.js examples/library.xml

const WANTED = 3;

if (scriptArgs.length !== 1)
    throw new Error("usage: restock.js STOCK.xml");

const parser = new XMLParserObject();
const books = parser.parseURI(scriptArgs[0]).getElementsByTagName("book");
const order = parser.parse("<order/>");
const field = (book, name) => book.getElementsByTagName(name)[0].getTextContent();

let total = 0;
for (let i = 0; i < books.length; i++) {
    const book = books[i];
    const copies = Number(book.getAttribute("copies"));
    print(`${copies} x ${field(book, "title")} (${book.getAttribute("format")}, ${field(book, "publisher")})`);
    if (copies >= WANTED)
        continue;

    const line = order.createElement("line");
    line.setAttribute("book", book.getAttribute("id"));
    line.setAttribute("quantity", WANTED - copies);
    line.appendChild(order.createTextNode(field(book, "title")));
    order.documentElement.appendChild(line);
    total += (WANTED - copies) * Number(field(book, "price"));
}

order.documentElement.setAttribute("total", total.toFixed(2));
print(order.documentElement.xml);
