const doc = new XMLParserObject().parse("<list><item>tea</item></list>");

const item = doc.createElement("item");
item.setAttribute("urgent", true);
item.appendChild(doc.createTextNode("milk & honey"));
doc.documentElement.appendChild(item);

print(doc.getElementsByTagName("item").length, "items");
print(doc.documentElement.xml);
