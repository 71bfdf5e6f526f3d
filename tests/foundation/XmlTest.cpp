// The XML DOM layer: loading (errors with position, encodings), XPath, building, copy and move of
// nodes, handle lifetime, saving.
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/xml/Xml.h"
#include "support/EncodedText.h"
#include "support/FullDisk.h"
#include "support/Growth.h"

using namespace tvk::xml;

namespace {

// Drives the XML classes through their public interface: bytes or text go in through load,
// loadBytes or loadXML, the tree is read and changed through Node handles, and save or xml brings
// it out again. writeFile and readFile put exact bytes on the disk and fetch them back, so
// encodings, indentation and escapes can be compared byte by byte. Several tests share kStation
// and count its devices, so a change to that text changes what they expect. Failures are looked
// for in return values, null handles, parseError, errorString and lastXPathError, not in
// exceptions. The bound on markup runs as a parameterized suite, where each shape builds its own
// file, loads it and has its time and peak memory measured.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as a file without content. Comparisons
    // with non-empty expected bytes still fail then, but a caller that expects nothing could not
    // tell the two apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The function returns void because the ASSERT macros of GoogleTest need that. A failing ASSERT
// leaves only this helper: the test that called it is marked as failed but goes on with whatever
// is on the disk. Opening with WriteOnly truncates, so a path can be used again for the next case,
// and the QFile closes and flushes when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Reduces a node list to strings that are easy to compare, in the order of the list. An element
// gives the value of the named attribute and an attribute node gives its own value, so selecting
// devices and selecting their name attributes lead to the same expected list, such as t1, t3.
QStringList names(const NodeList& nodes, const QString& attribute = QStringLiteral("name"))
{
    QStringList out;
    for (const Node& n : nodes)
        out << (n.type() == NodeType::Attribute ? n.nodeValue() : n.attribute(attribute));
    return out;
}

// The blanks and line ends between the elements are part of the test data: they must not turn up
// as text nodes. Two devices share the type KL1002 and the name text Input, so that a predicate
// can match more than one node and the order of the matches shows.
const char* kStation = R"(<?xml version="1.0" encoding="UTF-8"?>
<Station>
  <!-- one coupler and its terminals -->
  <Devices>
    <Device name="coupler" Type="BK5120"><Name>Coupler</Name></Device>
    <Device name="t1" Type="KL1002"><Name>Input</Name></Device>
    <Device name="t2" Type="KL2012"><Name>Output</Name></Device>
    <Device name="t3" Type="KL1002"><Name>Input</Name></Device>
  </Devices>
</Station>)";

} // namespace

// ---- loading ----

struct BadInput {
    // One malformed text and the error it must give. Line and column count from 1, and the column
    // counts characters, not bytes. The reason is compared by a part of it, without regard to
    // case.
    const char* name;
    QByteArray text;
    int line;
    int column;
    const char* reasonPart;
};

TEST(XmlLoad, MalformedTextGivesReasonLineAndColumnAndLeavesDocumentEmpty)
{
    // Where the positions come from: for a wrong end tag the column is that of its name, so in the
    // second line of that case two blanks, the start tag of b and the two characters opening the
    // end tag take columns 1 to 7 and c stands at 8. With two umlauts in front it is 8 again,
    // though they take four bytes. CR LF is one line end. In the nesting case 256 start tags of
    // three characters fill columns 1 to 768, and the name in the next one stands at 770, which is
    // 3 * 256 + 2.
    const BadInput cases[] = {
        {"empty text", "", 1, 1, "No document element"},
        {"whitespace only", "  \n  ", 2, 3, "No document element"},
        {"unclosed tag on line 3", "<a>\n  <b>\n  <c>", 3, 5, "mismatch"},
        {"wrong end tag", "<a>\n  <b></c>\n</a>", 2, 8, "mismatch"},
        {"broken start tag", "<a>\n<b x='1'\n</a>", 3, 1, "start element"},
        {"junk bytes", QByteArray("\x01\x02\xff\xfe\x00\x10", 6), 1, 1, "Invalid character"},
        {"invalid UTF-8 after text", "<a>\nok \xC3(</a>", 2, 4, "UTF-8"},
        {"columns count characters", "<a>\n\xC3\xA4\xC3\xB6<b></c></a>", 2, 8, "mismatch"},
        {"two root elements", "<a/>\n <b/>", 2, 3, "one top level"},
        {"text outside the root", "<a/>\nstray", 2, 1, "outside the root"},
        {"duplicate attribute", "<a>\n  <b x='1' x='2'/></a>", 2, 4, "Duplicate attribute 'x'"},
        {"CR LF line ends", "<a>\r\n<b>\r\n</a>", 3, 3, "mismatch"},
        {"nested one level too deep", QByteArray("<a>").repeated(kMaxDepth + 1) + QByteArray("</a>").repeated(kMaxDepth + 1),
         1, 3 * kMaxDepth + 2, "nested deeper than 256 levels"},
        {"a second byte order mark", "\xEF\xBB\xBF\xEF\xBB\xBF<a/>", 1, 1, "outside the root"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        // The document holds a tree before the failing load. Otherwise the check for emptiness
        // below would also pass if a failed load simply left the document as it was.
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<old><x/></old>")));
        // Bytes go in through a file so that junk that is not text reaches the parser unchanged.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xml"));
        writeFile(path, c.text);
        EXPECT_FALSE(doc.load(path));
        const ParseError& e = doc.parseError();
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.column, c.column);
        EXPECT_TRUE(e.reason.contains(QLatin1String(c.reasonPart), Qt::CaseInsensitive)) << e.reason.toStdString();
        EXPECT_EQ(e.url, path);
        // The full message is put together from the same three fields, so a change to its wording
        // has to be made here too.
        EXPECT_EQ(e.text(), QStringLiteral("%1 (line %2, column %3)").arg(e.reason).arg(c.line).arg(c.column));
        EXPECT_TRUE(doc.isEmpty());
        EXPECT_TRUE(doc.documentElement().isNull());

        // The same through loadXML where the input is text.
        if (QString::fromUtf8(c.text).toUtf8() == c.text) {
            // Reached only by input that survives decoding and encoding unchanged. An invalid byte
            // such as the 0xC3 before a bracket becomes U+FFFD and is encoded back as three other
            // bytes, so that case is left to the file path above, where the parser sees the raw
            // bytes.
            Document fromText;
            EXPECT_FALSE(fromText.loadXML(QString::fromUtf8(c.text)));
            EXPECT_EQ(fromText.parseError().line, c.line);
            EXPECT_EQ(fromText.parseError().column, c.column);
            EXPECT_TRUE(fromText.isEmpty());
        }
    }
}

TEST(XmlLoad, FilesThatCannotBeReadGiveAnErrorAndAnEmptyDocument)
{
    QTemporaryDir dir;
    // Junk that is the same on each run: the factor 7919 is odd, so 256 steps in a row pass
    // through each byte value once, and 4096 bytes hold each value 16 times. The first two are 13
    // and 252.
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + 13) & 0xFF));
    writeFile(dir.filePath(QStringLiteral("junk.bin")), junk);
    writeFile(dir.filePath(QStringLiteral("odd.xml")), "<?xml version=\"1.0\" encoding=\"x-no-such\"?><a/>");
    QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dangling.xml")));
    // What a setting may name: a device that never ends, a link to it, a pipe without a writer, and
    // a file past the bound (sparse: it takes no room on the disk).
    QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.xml")));
    // A plain open of a pipe for reading waits until a writer comes. The load must therefore find
    // out what kind of file this is without such an open, or the test would hang here instead of
    // failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.xml"))).constData(), 0600), 0);
    {
        QFile big(dir.filePath(QStringLiteral("big.xml")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte more than the bound, so the case also fails if the comparison lets the bound be
        // passed by one.
        ASSERT_TRUE(big.resize(kMaxFileBytes + 1));
    }

    // A link is judged by what it points at but reported under its own path: the link to the
    // device names zero.xml in the reason, not the device, so that a user finds the file that was
    // set.
    const struct {
        QString path;
        const char* reasonPart;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.xml")), "does not exist"},
        {dir.path(), "folder"},
        {dir.filePath(QStringLiteral("dangling.xml")), "does not exist"},
        {{}, "does not exist"},
        {dir.filePath(QStringLiteral("junk.bin")), ""},
        {dir.filePath(QStringLiteral("odd.xml")), "Unsupported encoding 'x-no-such'"},
        {QStringLiteral("/dev/zero"), "\"/dev/zero\" is not a regular file"},
        {dir.filePath(QStringLiteral("zero.xml")), "zero.xml\" is not a regular file"},
        {dir.filePath(QStringLiteral("pipe.xml")), "pipe.xml\" is not a regular file"},
        {dir.filePath(QStringLiteral("big.xml")), "big.xml\" is larger than 128 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Document doc;
        // A root from before the load, so that the empty document at the end proves the failed
        // load cleared it.
        doc.createRoot(QStringLiteral("Before"));
        EXPECT_FALSE(doc.load(c.path));
        EXPECT_FALSE(doc.parseError().ok);
        EXPECT_FALSE(doc.parseError().reason.isEmpty());
        EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String(c.reasonPart))) << doc.parseError().reason.toStdString();
        EXPECT_TRUE(doc.isEmpty());
    }
}

TEST(XmlLoad, EncodingsAreDecodedFromMarkOrDeclaration)
{
    const QString expected = QStringLiteral("Gr\u00f6\u00dfe \u00c4nderung");
    // The literals are split after the escape of the sharp s because a hex escape takes as many
    // hex digits as follow: without the break the e of the word would become part of the escape.
    // The same text stands in an attribute and in the element, since both have to be decoded.
    const QByteArray latin1Body = "<T d=\"Gr\xF6\xDF" "e \xC4nderung\">Gr\xF6\xDF" "e \xC4nderung</T>";
    const QByteArray utf8Body = expected.toUtf8().prepend("<T d=\"").append("\">") + expected.toUtf8() + "</T>";
    const QByteArray utf16 = tvk::test::utf16WithMark(QString::fromUtf8(utf8Body));
    // The encoding comes from the byte order mark, from the declaration, or is UTF-8 when there is
    // neither. The name in a declaration is taken in either case, and with single or double quotes
    // around it.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"ISO-8859-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + latin1Body},
        {"iso-8859-1 lower case", "<?xml version='1.0' encoding='iso-8859-1'?>" + latin1Body},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8Body},
        {"utf-8 lower case", "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + utf8Body},
        {"UTF-8 with mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8Body},
        {"UTF-8 with mark, no declaration", "\xEF\xBB\xBF" + utf8Body},
        {"no declaration", utf8Body},
        {"UTF-16 with mark", utf16},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is used for each case, since writeFile truncates it. Nothing of a longer
        // case before can be left behind a shorter one.
        const QString path = dir.filePath(QStringLiteral("enc.xml"));
        writeFile(path, c.bytes);
        Document doc;
        ASSERT_TRUE(doc.load(path)) << doc.parseError().text().toStdString();
        EXPECT_EQ(doc.documentElement().text(), expected);
        EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("d")), expected);

        // The bytes of a file read elsewhere are decoded the same way, into a document or into
        // the text for a reader of its own.
        Document fromBytes;
        ASSERT_TRUE(fromBytes.loadBytes(c.bytes)) << fromBytes.parseError().text().toStdString();
        EXPECT_EQ(fromBytes.documentElement().attribute(QStringLiteral("d")), expected);
        QString text;
        // The decoded text goes through loadXML, which takes characters instead of bytes. This
        // shows that the decoding can be used apart from the parser and gives the same result as
        // loading the bytes directly.
        ASSERT_TRUE(decodeFileBytes(c.bytes, &text));
        Document fromText;
        ASSERT_TRUE(fromText.loadXML(text)) << fromText.parseError().text().toStdString();
        EXPECT_EQ(fromText.documentElement().text(), expected);
    }

    // Bytes that are not valid in the encoding they claim are refused, not read as U+FFFD.
    QString text;
    QString reason;
    // These bytes carry neither mark nor declaration, so they are taken as UTF-8, where 0xF6
    // cannot occur. Decoding them with replacement characters would change the text without
    // notice, and a later save would make the loss permanent.
    EXPECT_FALSE(decodeFileBytes("<T>Gr\xF6\xDF" "e</T>", &text, &reason));
    EXPECT_EQ(reason, QStringLiteral("The input is not valid UTF-8"));
    Document bad;
    EXPECT_FALSE(bad.loadBytes("<T>Gr\xF6\xDF" "e</T>"));
    EXPECT_FALSE(decodeFileBytes("<?xml version=\"1.0\" encoding=\"x-no-such\"?><a/>", &text, &reason));
    EXPECT_EQ(reason, QStringLiteral("Unsupported encoding 'x-no-such'"));
}

TEST(XmlLoad, Latin1FileSavedAgainIsUtf8AndReadsBackTheSame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.xml"));
    // 0xDC is the capital U umlaut in ISO-8859-1. In UTF-8 it is the two bytes 0xC3 0x9C looked
    // for below.
    writeFile(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<T>\xDC" "ber</T>");
    Document doc;
    ASSERT_TRUE(doc.load(path));
    ASSERT_TRUE(doc.save(path));
    const QByteArray bytes = readFile(path);
    // The declaration has to change together with the bytes. Were ISO-8859-1 still declared over
    // UTF-8 bytes, the next load would read two characters in place of the umlaut.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\xC3\x9C" "ber"));
    Document again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.documentElement().text(), QStringLiteral("\u00dcber"));
}

TEST(XmlLoad, WhitespaceBetweenElementsIsDroppedCommentsAndDeclarationKept)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kStation)));
    const Node root = doc.documentElement();
    const NodeList top = doc.asNode().childNodes();
    // The document node has two children, the declaration and the root element. The line end
    // between them does not count as a node.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].type(), NodeType::Declaration);
    // The value of the declaration is the text between its name and its closing mark, as one
    // string; its parts are not offered as attributes here.
    EXPECT_EQ(top[0].nodeValue(), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    const NodeList children = root.childNodes();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].type(), NodeType::Comment);
    EXPECT_EQ(children[0].nodeValue(), QStringLiteral(" one coupler and its terminals "));
    EXPECT_EQ(children[1].nodeName(), QStringLiteral("Devices"));
    EXPECT_EQ(children[1].childNodes().size(), 4u);

    // Only text made of nothing but blanks is dropped. The x keeps the blanks around it, while the
    // line end after b goes, which leaves two children. The output is not indented either, as
    // added blanks would become part of the text next to them.
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<a> x <b/>\n</a>")));
    EXPECT_EQ(doc.documentElement().firstChild().nodeValue(), QStringLiteral(" x "));
    EXPECT_EQ(doc.documentElement().childNodes().size(), 2u);
    EXPECT_TRUE(doc.xml().startsWith(QStringLiteral("<a> x <b")));
}

TEST(XmlLoad, AttributesKeepDocumentOrder)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<a z='1' b='2' m='3'/>")));
    Node a = doc.documentElement();
    // Setting an attribute that exists changes its value in place, so b stays second. A name that
    // is new, such as c, goes to the end.
    a.setAttribute(QStringLiteral("b"), QStringLiteral("two"));
    a.setAttribute(QStringLiteral("c"), QStringLiteral("4"));
    const std::vector<std::pair<QString, QString>> expected = {
        {"z", "1"}, {"b", "two"}, {"m", "3"}, {"c", "4"}};
    EXPECT_EQ(a.attributes(), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.xml"));
    ASSERT_TRUE(doc.save(path));
    Document again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.documentElement().attributes(), expected);
    EXPECT_EQ(again.selectNodes(QStringLiteral("/a/@*")).size(), 4u);
    // Here names gets attribute nodes and so lists their values, which shows that a selection of
    // attributes follows document order as well.
    EXPECT_EQ(names(again.selectNodes(QStringLiteral("/a/@*"))), QStringList({"1", "two", "3", "4"}));
}

// ---- XPath ----

TEST(XmlXPath, SelectsByPredicatePositionAndTextInDocumentOrder)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kStation)));
    // The union names t3 first, yet the result starts with coupler: the order is that of the
    // document, not that of the expression. In the case with position, t1 to t3 lie past the first
    // place, and the type then leaves only t2.
    const struct {
        const char* xpath;
        QStringList expected;
    } cases[] = {
        {"//Device[@Type='KL1002']", {"t1", "t3"}},
        {"/Station/Devices/Device[2]", {"t1"}},
        {"/Station/Devices/Device[last()]", {"t3"}},
        {"//Device[position() > 1 and @Type != 'KL1002']", {"t2"}},
        {"//Device[Name/text()='Input']", {"t1", "t3"}},
        {"//Device[Name='Coupler']", {"coupler"}},
        {"//Device[@name='t3'] | //Device[@name='coupler']", {"coupler", "t3"}},
        {"//Device[@Type='KL1002']/@name", {"t1", "t3"}},
        {"//Device[@Type='none']", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xpath);
        const NodeList found = doc.selectNodes(QString::fromUtf8(c.xpath));
        EXPECT_EQ(names(found), c.expected);
        // A selection that succeeds clears the error, also when it finds nothing. The last case
        // relies on this: an empty list with an empty error means no match, not a bad expression.
        EXPECT_TRUE(lastXPathError().isEmpty());
        // The single node must be the first one in document order, the same node that heads the
        // list, and null where the list is empty.
        const Node first = doc.selectSingleNode(QString::fromUtf8(c.xpath));
        EXPECT_EQ(first.isNull(), c.expected.isEmpty());
        if (!first.isNull()) {
            EXPECT_EQ(first, found.front());
        }
    }

    // Relative to a node, and text of the selected nodes.
    const Node devices = doc.selectSingleNode(QStringLiteral("/Station/Devices"));
    // A relative path starts at the node it is called on, so Device is looked for among the
    // children of Devices and not from the root.
    EXPECT_EQ(devices.selectNodes(QStringLiteral("Device/Name/text()")).size(), 4u);
    EXPECT_EQ(devices.selectSingleNode(QStringLiteral("Device[3]/Name")).text(), QStringLiteral("Output"));
    EXPECT_EQ(devices.selectSingleNode(QStringLiteral("..")), doc.documentElement());
    // An attribute can be selected as a node of its own. Its text is the value, and its xml form
    // is the name with the quoted value, without the element around it.
    const Node type = devices.selectSingleNode(QStringLiteral("Device[1]/@Type"));
    EXPECT_EQ(type.type(), NodeType::Attribute);
    EXPECT_EQ(type.nodeName(), QStringLiteral("Type"));
    EXPECT_EQ(type.text(), QStringLiteral("BK5120"));
    EXPECT_EQ(type.xml(), QStringLiteral("Type=\"BK5120\""));
}

TEST(XmlXPath, MalformedExpressionSelectsNothingAndSaysWhy)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kStation)));
    // Not only broken syntax counts as an error. The count expression is well formed but yields a
    // number instead of nodes, and $unknown names a variable that has no value. Both select
    // nothing and leave a reason.
    for (const char* bad : {"//Device[", "", "///", "//Device[@Type='KL1002'", "count(//Device)", "$unknown",
                            "//Device[@x=\"a']", "/Station/+"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(doc.selectNodes(QString::fromUtf8(bad)).empty());
        // The error is checked after each of the two calls, because each sets it anew. Code that
        // wants the reason must read it before the next selection.
        EXPECT_FALSE(lastXPathError().isEmpty());
        EXPECT_TRUE(doc.documentElement().selectSingleNode(QString::fromUtf8(bad)).isNull());
        EXPECT_FALSE(lastXPathError().isEmpty());
    }
    // An expression that works after the failed ones must find its node and leave no old error
    // behind.
    EXPECT_FALSE(doc.selectSingleNode(QStringLiteral("//Device")).isNull());
    EXPECT_TRUE(lastXPathError().isEmpty());
}

TEST(XmlXPath, LiteralMatchesAnyValueInsideAPredicate)
{
    const QString values[] = {
        QStringLiteral("plain"),
        QStringLiteral("it's"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("both ' and \" quotes"),
        QStringLiteral("'\"'"),
        QStringLiteral("\"''\""),
        QString(),
    };
    Document doc;
    Node root = doc.createRoot(QStringLiteral("Values"));
    for (const QString& v : values)
        root.appendElement(QStringLiteral("V")).setAttribute(QStringLiteral("value"), v);
    // A further element whose value is none of those searched for. Without it a predicate that let
    // everything through could be harder to notice.
    root.appendElement(QStringLiteral("V")).setAttribute(QStringLiteral("value"), QStringLiteral("other"));

    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        const QString xpath = QStringLiteral("/Values/V[@value=%1]").arg(xpathLiteral(v));
        const NodeList found = doc.selectNodes(xpath);
        // The values differ from one another, so exactly one element may match. Zero would mean a
        // literal that was quoted wrongly, which is why the expression and the error are printed.
        ASSERT_EQ(found.size(), 1u) << xpath.toStdString() << " " << lastXPathError().toStdString();
        EXPECT_EQ(found.front().attribute(QStringLiteral("value")), v);
    }
    EXPECT_EQ(xpathLiteral(QStringLiteral("it's")), QStringLiteral("\"it's\""));
    EXPECT_EQ(xpathLiteral(QStringLiteral("a\"b")), QStringLiteral("'a\"b'"));
    // An XPath 1.0 literal has no escape for its own quote character. A value with one kind of
    // quote is wrapped in the other kind; a value with both is cut at the single quotes and joined
    // again by concat: a, then the single quote in double quotes, then b"c in single quotes, which
    // gives a'b"c.
    EXPECT_EQ(xpathLiteral(QStringLiteral("a'b\"c")), QStringLiteral("concat('a', \"'\", 'b\"c')"));
}

// ---- building, copy and move ----

TEST(XmlBuild, SubtreeIsCopiedBetweenDocumentsAndSourceStaysUntouched)
{
    Document source;
    ASSERT_TRUE(source.loadXML(QString::fromUtf8(kStation)));
    // The whole source as text, compared again after the copy has been changed, so that any node
    // still shared between the two documents would show.
    const QString before = source.xml();
    const Node device = source.selectSingleNode(QStringLiteral("//Device[@name='t2']"));

    Document target;
    Node list = target.createRoot(QStringLiteral("List"));
    // A node of another document is copied on insertion, and the return value is the handle to the
    // copy. The handle passed in goes on naming the node in its old place, so later changes must
    // go through the returned one.
    const Node copy = list.appendChild(device);
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy, device);
    EXPECT_EQ(copy.parentNode(), list);
    EXPECT_EQ(target.xml(), QStringLiteral("<List><Device name=\"t2\" Type=\"KL2012\"><Name>Output</Name></Device></List>"));

    // The handle is const, so a temporary one is made to call the setter. Both name the same node:
    // copying a handle does not copy the element.
    Node(copy).setAttribute(QStringLiteral("name"), QStringLiteral("changed"));
    copy.childElement(QStringLiteral("Name")).setText(QStringLiteral("Other"));
    EXPECT_EQ(source.xml(), before);
    EXPECT_EQ(device.parentNode().nodeName(), QStringLiteral("Devices"));

    // A detached element goes in by copy too, before a given sibling.
    Node fresh = Document::createElement(QStringLiteral("First"));
    fresh.setAttribute(QStringLiteral("n"), QStringLiteral("1"));
    const Node inserted = list.insertBefore(fresh, copy);
    EXPECT_EQ(list.firstChild(), inserted);
    EXPECT_EQ(inserted.attribute(QStringLiteral("n")), QStringLiteral("1"));
    // A created element is the root of a document of its own. This is why inserting it makes a
    // copy, as with any node from elsewhere, and why fresh still stands in its own document
    // afterwards.
    EXPECT_TRUE(fresh.ownerDocument().documentElement() == fresh);

    // cloneNode: an independent copy.
    Node clone = list.cloneNode();
    // Emptying the clone must leave the two children of list alone: the inserted First and the
    // Device copied before. Called with false, cloneNode leaves the children out.
    clone.removeAllChildren();
    EXPECT_EQ(list.childNodes().size(), 2u);
    EXPECT_EQ(list.cloneNode(false).xml(), QStringLiteral("<List/>"));
}

TEST(XmlBuild, NodeOfTheSameDocumentIsMoved)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><a><x id='1'/><y/></a><b><z/></b></r>")));
    const Node x = doc.selectSingleNode(QStringLiteral("//x"));
    const Node b = doc.selectSingleNode(QStringLiteral("/r/b"));

    // Within one document appendChild takes the node out of its old place and puts it at the end
    // of the new parent. No copy is made, so x remains valid and equals the returned handle.
    const Node moved = Node(b).appendChild(x);
    EXPECT_EQ(moved, x);   // the same node, now elsewhere
    EXPECT_EQ(x.parentNode(), b);
    EXPECT_EQ(doc.xml(), QStringLiteral("<r><a><y/></a><b><z/><x id=\"1\"/></b></r>"));

    // After the append b holds z and then x. Inserting x before z moves it inside the same parent,
    // so the node must be taken out without losing the place it is to go to.
    Node(b).insertBefore(x, b.firstChild());
    EXPECT_EQ(doc.xml(), QStringLiteral("<r><a><y/></a><b><x id=\"1\"/><z/></b></r>"));

    // A second root element is refused, moving the root within the document node is not.
    EXPECT_TRUE(doc.asNode().appendChild(Document::createElement(QStringLiteral("second"))).isNull());
    EXPECT_FALSE(doc.asNode().appendChild(doc.documentElement()).isNull());
}

TEST(XmlBuild, AppendingANodeIntoItselfOrItsDescendantIsRefused)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><a><b><c/></b></a><d/></r>")));
    const QString before = doc.xml();
    Node a = doc.selectSingleNode(QStringLiteral("/r/a"));
    // The three targets are the node itself, its child and its grandchild. Had the move been
    // carried out, a would hang below itself, and the whole branch would be cut off from the root
    // in a ring.
    for (const char* into : {"/r/a", "/r/a/b", "/r/a/b/c"}) {
        SCOPED_TRACE(into);
        Node target = doc.selectSingleNode(QString::fromUtf8(into));
        EXPECT_TRUE(target.appendChild(a).isNull());
        // For the innermost target there is no first child, so the reference passed is null. The
        // insertion is refused there as well.
        EXPECT_TRUE(target.insertBefore(a, target.firstChild()).isNull());
    }
    EXPECT_EQ(doc.xml(), before);
    EXPECT_EQ(a.parentNode(), doc.documentElement());
}

TEST(XmlBuild, TextIsJoinedFromDescendantsAndSetTextReplacesChildren)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<a>x<b>y<!--no--></b><![CDATA[<z>]]></a>")));
    Node a = doc.documentElement();
    // The text of an element joins what lies below it in document order: x, the y inside b, and
    // the content of the CDATA section as it stands. The comment adds nothing.
    EXPECT_EQ(a.text(), QStringLiteral("xy<z>"));
    a.setText(QStringLiteral("1 < 2 & \u00e4"));
    // The three former children, a text, an element and a CDATA section, have given way to one
    // text node. The markup characters are held as plain characters and only escaped when the text
    // is written out.
    EXPECT_EQ(a.childNodes().size(), 1u);
    EXPECT_EQ(a.text(), QStringLiteral("1 < 2 & \u00e4"));
    EXPECT_EQ(a.xml(), QStringLiteral("<a>1 &lt; 2 &amp; \u00e4</a>"));
    // Setting an empty text leaves the element without children instead of with a text node that
    // holds nothing.
    a.setText({});
    EXPECT_TRUE(a.firstChild().isNull());
}

// ---- handle lifetime ----

TEST(XmlLifetime, NodeKeepsItsDocumentAliveAfterTheLastHandle)
{
    // Declared outside the block so that the handle outlives the Document it came from. The handle
    // must keep the tree alive by itself, as a function may return a node and drop the document.
    Node device;
    {
        Document doc;
        ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kStation)));
        device = doc.selectSingleNode(QStringLiteral("//Device[@name='t2']"));
    }
    EXPECT_EQ(device.attribute(QStringLiteral("Type")), QStringLiteral("KL2012"));
    // The way back from the node to a Document works too, and it leads to the whole tree, not to a
    // document holding only this device.
    EXPECT_EQ(device.ownerDocument().selectNodes(QStringLiteral("//Device")).size(), 4u);
    EXPECT_EQ(device.parentNode().parentNode(), device.ownerDocument().documentElement());
}

TEST(XmlLifetime, HandlesToRemovedNodesBecomeNullInsteadOfDangling)
{
    Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r><X id='1'><X id='2'/></X><X id='3' k='v'/></r>")));
    // Nested matches: removing the outer one removes the inner one with it.
    const NodeList all = doc.selectNodes(QStringLiteral("//X"));
    const Node attr = doc.selectSingleNode(QStringLiteral("//X[@id='3']/@k"));
    ASSERT_EQ(all.size(), 3u);
    // The list is in document order: 1, the nested 2, then 3. Removing 1 takes 2 along, whose
    // handle is null by the time the loop reaches it, so the check is needed at each step and
    // cannot be made once before the loop.
    for (const Node& x : all) {
        if (!x.isNull()) {
            EXPECT_TRUE(x.parentNode().removeChild(x));
        }
    }
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const Node& n) { return n.isNull(); }));
    // Attribute handles follow the same rule: this one became null when the element that carried
    // the attribute was removed.
    EXPECT_TRUE(attr.isNull());
    EXPECT_EQ(doc.xml(), QStringLiteral("<r/>"));

    const Node root = doc.documentElement();
    const Node docNode = doc.asNode();
    // Loading again replaces the tree, so the handle to the old root becomes null. The handle to
    // the document node stays in use and shows the new content.
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<s/>")));
    EXPECT_TRUE(root.isNull());
    EXPECT_EQ(docNode.firstChild(), doc.documentElement());

    Node s = doc.documentElement();
    s.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    const Node a = s.selectSingleNode(QStringLiteral("@a"));
    const Node child = s.appendElement(QStringLiteral("c"));
    // Setting the text removes the child elements, whose handles become null, but the attributes
    // stay with the element. The handle to the attribute turns null only when the attribute itself
    // is removed.
    s.setText(QStringLiteral("t"));
    EXPECT_TRUE(child.isNull());
    EXPECT_FALSE(a.isNull());
    EXPECT_TRUE(s.removeAttribute(QStringLiteral("a")));
    EXPECT_TRUE(a.isNull());
    // Reading through a null handle gives an empty text, so callers may read first and check
    // afterwards.
    EXPECT_EQ(a.text(), QString());
}

// ---- saving ----

TEST(XmlSave, RoundTripIsIndentedUtf8)
{
    Document doc;
    // The declaration is added as a processing instruction with the name xml. It comes before the
    // root is created because the nodes are written in the order in which they stand.
    doc.appendProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    Node root = doc.createRoot(QStringLiteral("Station"));
    root.appendComment(QStringLiteral("saved"));
    Node dev = root.appendElement(QStringLiteral("Device"));
    dev.setAttribute(QStringLiteral("Desc1031"), QStringLiteral("Eing\u00e4nge \"8\" & <mehr>"));
    dev.appendElement(QStringLiteral("Name"), QStringLiteral("K\u00fcppler"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("station.xml"));
    ASSERT_TRUE(doc.save(path)) << doc.errorString().toStdString();
    const QByteArray bytes = readFile(path);
    // The exact bytes fix the format: two blanks for each level, an element with only a text on
    // one line, a line end after the root. In the attribute the quotes, the ampersand and the
    // opening angle bracket are escaped, while the closing one may stand as it is.
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Station>\n"
                                "  <!--saved-->\n"
                                "  <Device Desc1031=\"Eing\xC3\xA4nge &quot;8&quot; &amp; &lt;mehr>\">\n"
                                "    <Name>K\xC3\xBCppler</Name>\n"
                                "  </Device>\n"
                                "</Station>\n"));
    Document again;
    ASSERT_TRUE(again.load(path)) << again.parseError().text().toStdString();
    // The two are equal because loading drops the indentation again. Otherwise each round of
    // loading and saving would add blanks to the document.
    EXPECT_EQ(again.xml(), doc.xml());
    EXPECT_TRUE(doc.errorString().isEmpty());

    // Without a declaration none is written.
    Document bare;
    bare.createRoot(QStringLiteral("Bare"));
    ASSERT_TRUE(bare.save(path));
    // A saved empty element has a blank before its slash, unlike the form that xml gives.
    // Comparisons with file content and with the text form need different strings.
    EXPECT_EQ(readFile(path), QByteArray("<Bare />\n"));
}

// Both ways of replacing a file: a new file replaces the old one whole, with the permissions of a
// file written directly; a write that fails keeps the old file and leaves nothing beside it.
TEST(XmlSave, ReplacesWholeOrKeepsTheOldFileInEitherMode)
{
    for (const Document::SaveMode mode : {Document::SaveMode::Durable, Document::SaveMode::Cache}) {
        SCOPED_TRACE(mode == Document::SaveMode::Durable ? "durable" : "cache");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.xml"));
        const QByteArray old = "<Old/>";

        Document small;
        small.createRoot(QStringLiteral("New"));
        ASSERT_TRUE(small.save(path, mode));
        EXPECT_EQ(readFile(path), QByteArray("<New />\n"));
        // Files made for temporary use are commonly readable by their owner only. If such a file
        // took the place of the target with those rights, other users could no longer read it. The
        // check needs a umask that lets others read.
        EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOther);
        writeFile(path, old);

        Document doc;
        Node root = doc.createRoot(QStringLiteral("Big"));
        // Each item takes at least 14 bytes, so the document comes to more than 28,000 bytes and
        // passes the limit of 1024 in the middle of the write.
        for (int i = 0; i < 2000; ++i)
            root.appendElement(QStringLiteral("Item"), QString::number(i));
        // A file system that runs out of room in the middle of the write (works for any user).
        {
            tvk::test::ScopedFileSizeLimit full(1024);
            ASSERT_TRUE(full.active());
            const bool saved_ok = doc.save(path, mode);
            // The limit is lifted before anything is checked, so that neither reading the folder
            // nor printing a failure happens under it. This is why the result of the save is kept
            // in a variable first.
            full.release();
            EXPECT_FALSE(saved_ok);
            EXPECT_FALSE(doc.errorString().isEmpty());
            EXPECT_EQ(readFile(path), old);
            // Hidden files are listed too, since the temporary copies have names that start with a
            // dot and would otherwise go unnoticed.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.xml")});
        }

        // A folder that does not exist.
        EXPECT_FALSE(doc.save(dir.filePath(QStringLiteral("no/such/folder/x.xml")), mode));
        EXPECT_FALSE(doc.errorString().isEmpty());
    }
}

TEST(XmlSave, NonWritableFolderReturnsFalseAndKeepsTheOldFile)
{
    Document doc;
    doc.createRoot(QStringLiteral("New"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.xml"));
    const QByteArray old = "<Old/>";
    writeFile(path, old);

    // Root may write anyway, so the case cannot be shown there.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    if (access(dir.path().toLocal8Bit().constData(), W_OK) == 0) {
        // The rights are given back before the test is skipped, because the temporary folder is
        // deleted at the end of the scope. The same holds for the last line of the test.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    EXPECT_FALSE(doc.save(path));
    // The message must name the file, so that a user who sees only this text knows what was not
    // saved.
    EXPECT_TRUE(doc.errorString().contains(path));
    EXPECT_EQ(readFile(path), old);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(XmlBuild, DeeplyNestedDocumentIsHandledWithoutRunningOutOfStack)
{
    // Built in memory, a document may be nested far deeper than a file may be.
    constexpr int depth = 100000;
    Document doc;
    Node cur = doc.createRoot(QStringLiteral("a"));
    // The loop starts at 1 because the root is the first level. Each step goes one level down,
    // since cur becomes the element just added.
    for (int i = 1; i < depth; ++i)
        cur = cur.appendElement(QStringLiteral("a"));
    cur.setText(QStringLiteral("x"));
    const QString deep = QStringLiteral("<a>").repeated(depth) + u'x' + QStringLiteral("</a>").repeated(depth);
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("x"));
    // Finds the one element without an a below it. The search itself has to cope with the depth,
    // as do the text above and the cloning, writing and removing below: a function that called
    // itself once per level could run out of stack.
    const Node innermost = doc.selectSingleNode(QStringLiteral("//a[not(a)]"));
    ASSERT_FALSE(innermost.isNull());
    // Compared with EXPECT_TRUE and not EXPECT_EQ, so that a failure does not print two strings of
    // 700,001 characters. The clone is the root of its own document, which makes its text the
    // whole nesting.
    EXPECT_TRUE(doc.documentElement().cloneNode().ownerDocument().xml() == deep);
    doc.documentElement().removeAllChildren();
    // Removing the topmost child reached the handle at the very bottom as well, 99,999 levels
    // below the root.
    EXPECT_TRUE(innermost.isNull());
    EXPECT_EQ(doc.xml(), QStringLiteral("<a/>"));
}

namespace {

// A document of nested "a" elements, depth levels deep, built through the interface.
Document nested(int depth)
{
    Document doc;
    Node cur = doc.createRoot(QStringLiteral("a"));
    // Starts at 1 since the root already counts as a level: a depth of 257 gives the root and 256
    // elements below it. The depth must be at least 1, as the root is there in any case.
    for (int i = 1; i < depth; ++i)
        cur = cur.appendElement(QStringLiteral("a"));
    cur.setText(QStringLiteral("x"));
    return doc;
}

} // namespace

// A cached file nested 20,000 levels deep (140 KB) once made saving write 800 MB: such a file is
// refused at once, and what can be saved stays in proportion to the document.
TEST(XmlLimits, NestingDeeperThanTheLimitIsRefusedOnLoadAndOnSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.xml"));
    // The first depth is just past the limit and shows where it lies. The other two are far past
    // it, where work that grows with the square of the depth would be felt.
    for (int depth : {kMaxDepth + 1, 20000, 40000}) {
        SCOPED_TRACE(depth);
        const QByteArray text = QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
        writeFile(path, text);
        Document fromFile;
        EXPECT_FALSE(fromFile.load(path));
        EXPECT_TRUE(fromFile.parseError().reason.contains(QLatin1String("nested deeper than 256 levels")))
            << fromFile.parseError().text().toStdString();
        EXPECT_TRUE(fromFile.isEmpty());
        Document fromText;
        EXPECT_FALSE(fromText.loadXML(QString::fromLatin1(text)));
        // Both ways in must give the same reason, so the limit belongs to the document and not to
        // the reading of files.
        EXPECT_EQ(fromText.parseError().reason, fromFile.parseError().reason);

        // The same nesting built in memory is not written: it could not be read back.
        const QString out = dir.filePath(QStringLiteral("out.xml"));
        EXPECT_FALSE(nested(depth).save(out));
        // The refusal comes without leaving a file, not even a partial one.
        EXPECT_FALSE(QFile::exists(out));
    }
    // Kept in a variable, unlike the temporary documents in the loop, because the reason has to be
    // read from the document after the failed save.
    Document tooDeep = nested(kMaxDepth + 1);
    EXPECT_FALSE(tooDeep.save(path));
    EXPECT_TRUE(tooDeep.errorString().contains(QLatin1String("nested deeper than 256 levels")));

    // At the limit: loaded, saved and read back, the file linear in the document (a bounded indent
    // per line).
    const QByteArray atLimit = QByteArray("<a>").repeated(kMaxDepth) + "x" + QByteArray("</a>").repeated(kMaxDepth);
    Document doc;
    ASSERT_TRUE(doc.loadXML(QString::fromLatin1(atLimit))) << doc.parseError().text().toStdString();
    ASSERT_TRUE(doc.save(path)) << doc.errorString().toStdString();
    // With a limit of 256 the input is 7 * 256 + 1 = 1793 bytes and the factor is 514, so the file
    // may have at most 921,602 bytes. The factor allows each byte a line of its own with the
    // deepest indent, two blanks for each level, and a line end.
    EXPECT_LE(QFileInfo(path).size(), qint64(atLimit.size()) * (2 * kMaxDepth + 2));
    Document again;
    ASSERT_TRUE(again.load(path)) << again.parseError().text().toStdString();
    EXPECT_EQ(again.xml(), doc.xml());
}

// U+FFFE and U+FFFF came in as character references and went out raw, which the reader refuses: a
// file became unreadable after one such value.
TEST(XmlRoundTrip, WhatTheWriterEmitsTheReaderTakesBack)
{
    // The escapes take exactly four digits, so the letters between them stay letters. The tab
    // matters in the attribute, where XML reads a raw tab as a blank: it has to be written as a
    // reference to come back as a tab.
    const QString odd = QStringLiteral("a\uFFFEb\uFFFFc\u0001d\u0085e\tf");
    Document doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r v='&#xFFFE;'>&#xFFFF;</r>"))) << doc.parseError().text().toStdString();
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("v")), QStringLiteral("\uFFFE"));
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("\uFFFF"));
    Node item = doc.documentElement().appendElement(QStringLiteral("Name"), odd);
    item.setAttribute(QStringLiteral("Desc"), odd);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.xml"));
    ASSERT_TRUE(doc.save(path)) << doc.errorString().toStdString();
    // These three bytes are U+FFFE in UTF-8. They must not appear raw, since the reader would
    // refuse the file.
    EXPECT_FALSE(readFile(path).contains("\xEF\xBF\xBE"));
    Document fromFile;
    ASSERT_TRUE(fromFile.load(path)) << fromFile.parseError().text().toStdString();
    Document fromText;
    // The text form must be readable as well, not only the saved file, because the two are written
    // in different layouts.
    ASSERT_TRUE(fromText.loadXML(doc.xml())) << fromText.parseError().text().toStdString();
    for (const Document* d : {&fromFile, &fromText}) {
        EXPECT_EQ(d->documentElement().attribute(QStringLiteral("v")), QStringLiteral("\uFFFE"));
        const Node name = d->selectSingleNode(QStringLiteral("/r/Name"));
        EXPECT_EQ(name.text(), odd);
        EXPECT_EQ(name.attribute(QStringLiteral("Desc")), odd);
    }
    EXPECT_EQ(item.xml(), fromText.selectSingleNode(QStringLiteral("/r/Name")).xml());

    // What has no escape is refused where it would be written raw.
    Node root = doc.documentElement();
    // Names, comments and processing instructions know no character references, so a character
    // that may not stand raw cannot be written there. Such a node is not created and the handle is
    // null.
    EXPECT_TRUE(root.appendElement(QStringLiteral("N\uFFFE")).isNull());
    EXPECT_TRUE(root.appendComment(QStringLiteral("c\uFFFF")).isNull());
    EXPECT_TRUE(root.appendComment(QStringLiteral("c\u0002")).isNull());
    // The sequence would end the comment early, and the rest would be read as text of the element.
    EXPECT_TRUE(root.appendComment(QStringLiteral("a --> b")).isNull());
    EXPECT_TRUE(doc.appendProcessingInstruction(QStringLiteral("pi"), QStringLiteral("\uFFFE")).isNull());
    Node comment = root.appendComment(QStringLiteral("kept"));
    // A comment that exists is under the same rule: the new text is not taken and the old one
    // stays, so the document can still be saved and loaded, as the last two lines show.
    comment.setText(QStringLiteral("x\uFFFE"));
    EXPECT_EQ(comment.nodeValue(), QStringLiteral("kept"));
    ASSERT_TRUE(doc.save(path));
    EXPECT_TRUE(Document().load(path));
}

// A leading U+FEFF is the byte order mark only at the very start of the input; anywhere else it is
// a character of a name or a text.
TEST(XmlRoundTrip, LeadingZeroWidthNoBreakSpaceIsKeptInNamesAndTexts)
{
    const QString bom = QStringLiteral("\uFEFF");
    // The one argument replaces each of the markers, so U+FEFF stands in front of the names, the
    // value, the text and the comment. QString::fromUtf8 drops this character at the start of its
    // input, so a piece converted on its own that way would lose it.
    const QString text = QStringLiteral("<%1a %1b=\"%1v\">%1t<%1c/><!--%1n--></%1a>").arg(bom);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.xml"));
    writeFile(path, "\xEF\xBB\xBF" + text.toUtf8());
    Document fromFile;
    ASSERT_TRUE(fromFile.load(path)) << fromFile.parseError().text().toStdString();
    Document fromText;
    // In a string, too, the first U+FEFF is taken as the mark and is not part of the document. The
    // xml form compared below is therefore the text without it.
    ASSERT_TRUE(fromText.loadXML(bom + text)) << fromText.parseError().text().toStdString();
    for (const Document* d : {&fromFile, &fromText}) {
        const Node root = d->documentElement();
        EXPECT_EQ(root.nodeName(), bom + u'a');
        EXPECT_EQ(root.attribute(bom + u'b'), bom + u'v');
        EXPECT_EQ(root.attributes().front().first, bom + u'b');
        EXPECT_EQ(root.firstChild().nodeValue(), bom + u't');
        EXPECT_EQ(root.text(), bom + u't');
        EXPECT_EQ(root.childElements().front().nodeName(), bom + u'c');
        EXPECT_EQ(root.lastChild().nodeValue(), bom + u'n');
        EXPECT_EQ(d->xml(), text);
        EXPECT_EQ(root.firstChild().xml(), bom + u't');
    }
}

// "<?xml-stylesheet ... encoding=...?>" is a processing instruction, not the declaration: the file
// is read as UTF-8.
TEST(XmlLoad, StylesheetInstructionIsNotTakenForTheDeclaration)
{
    const QString word = QStringLiteral("\u00c4nderung");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pi.xml"));
    // The word is in UTF-8. If the encoding named in the stylesheet instruction were obeyed, the
    // two bytes of the umlaut would be read as two characters and the comparison below would fail.
    writeFile(path, "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\" encoding=\"ISO-8859-1\"?><T>" + word.toUtf8() + "</T>");
    Document doc;
    ASSERT_TRUE(doc.load(path)) << doc.parseError().text().toStdString();
    EXPECT_EQ(doc.documentElement().text(), word);
    EXPECT_EQ(doc.asNode().firstChild().type(), NodeType::ProcessingInstruction);

    // The real declaration after a blank still names the encoding.
    writeFile(path, "<?xml\tversion=\"1.0\" encoding=\"ISO-8859-1\"?><T>\xC4nderung</T>");
    ASSERT_TRUE(doc.load(path)) << doc.parseError().text().toStdString();
    EXPECT_EQ(doc.documentElement().text(), word);
}

namespace {

// One shape of markup, loaded from a file: whether it loads and, if not, that the bound is named.
struct MarkupShape {
    const char* name;
    // A function and not the bytes themselves: the parameters are made when the suite is
    // registered, and the texts, some over 100 MB, would otherwise all be in memory at once and
    // count in the measurements.
    std::function<QByteArray()> make;
    bool loads;
};

// GoogleTest finds this by its name and the type of its argument and uses it to print the
// parameter. Without it the raw bytes of the structure would appear in the messages.
void PrintTo(const MarkupShape& shape, std::ostream* out) { *out << shape.name; }

class XmlMarkupBound : public testing::TestWithParam<MarkupShape> {};

} // namespace

// The bytes bound does not bound the nodes: 32 MB of empty elements took 1.75 GB, and 2 M elements
// with 2 M texts between them were taken. A document is refused past kMaxMarkup elements,
// attributes, texts and other nodes, before anything is built, with the place named (what builds no
// node, an end tag, blanks between elements or a "=" in a text, does not count);
// right below the bound the worst shapes (bare elements, bare attributes) stay well under 1 GB, and
// a document of the most bytes with little markup too.
TEST_P(XmlMarkupBound, TheMarkupOfADocumentIsBoundedSoItsMemoryIs)
{
    using tvk::test::timeAndPeak;
    const MarkupShape& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shape.xml"));
    // The text is a temporary that is freed after this line. What is measured next is then the
    // loading from the disk and not the making of the input.
    writeFile(path, c.make());
    bool loaded = false;
    QString why;
    // There is nothing to prepare, as the file is already written. The number handed over is not
    // used.
    auto make = [](int) { return 0; };
    // The document lives and ends inside the measured function, so the peak covers the whole tree.
    // Only the result and the reason are carried out of it.
    auto read = [&](int) {
        Document doc;
        loaded = doc.load(path);
        why = doc.parseError().reason;
    };
    double ms = 0;
    double peakMiB = 0;
    timeAndPeak(make, read, 0, ms, peakMiB);
    EXPECT_EQ(loaded, c.loads) << why.toStdString();
    if (!c.loads)
        EXPECT_EQ(why, QStringLiteral("The document holds more than 4000000 elements, attributes, texts and other nodes"));
    // A refused document gets the smaller allowance because it is turned down before any node is
    // built, which leaves the bytes and their decoded text. A peak above 400 MiB there would point
    // to a tree built first and counted later.
    EXPECT_LT(peakMiB, c.loads ? 1024 : 400) << "peak " << peakMiB << " MiB";
    // About 4.5 s of processor time for the slowest shape here; the room is for slow builds.
    EXPECT_LT(ms, 20000 * tvk::test::kTimeAllowance);
}

namespace {
// Ten below the bound leaves room for the root, which counts as well: 3,999,990 elements and the
// root make 3,999,991 of 4,000,000. With an attribute on each, half as many elements give the same
// sum.
constexpr qint64 kMarkupUnderTheBound = kMaxMarkup - 10;
// Just over half the bound: a document of that many elements, each with a piece that is not a node
// of its own, would pass the bound were that piece counted.
constexpr qint64 kMarkupOverHalfTheBound = kMaxMarkup / 2 + 1;
} // namespace

// Each shape a test of its own: the largest take seconds, many times that under a sanitizer.
INSTANTIATE_TEST_SUITE_P(
    Shapes, XmlMarkupBound,
    testing::Values(
        MarkupShape{"EmptyElementsPastTheBound", [] { return "<r>" + QByteArray("<a/>").repeated(kMaxMarkup) + "</r>"; }, false},
        MarkupShape{"AttributesPastTheBound", [] { return "<r><a " + QByteArray("b=\"\" ").repeated(kMaxMarkup) + "/></r>"; }, false},
        MarkupShape{"EmptyElementsBelowTheBound", [] { return "<r>" + QByteArray("<a/>").repeated(kMarkupUnderTheBound) + "</r>"; }, true},
        MarkupShape{"ElementsWithAnAttributeBelowTheBound",
                    [] { return "<r>" + QByteArray("<a b=\"\"/>").repeated(kMarkupUnderTheBound / 2) + "</r>"; }, true},
        MarkupShape{"TheMostBytesInOneText", [] { return "<r>" + QByteArray(kMaxFileBytes - 16, 'x') + "</r>"; }, true},
        MarkupShape{"CommentsPastTheBound", [] { return "<r>" + QByteArray("<!---->").repeated(kMaxMarkup) + "</r>"; }, false},
        MarkupShape{"ElementsAndTextsPastTheBound", [] { return "<r>" + QByteArray("<a/>t").repeated(kMaxMarkup / 2 + 1) + "</r>"; }, false},
        MarkupShape{"TextsBetweenEndTagsPastTheBound",
                    [] { return "<r>" + QByteArray("<a></a>t").repeated(kMaxMarkup / 2 + 1) + "</r>"; }, false},
        // What builds no node does not count: blanks between elements, "=" and "<" in texts and
        // values, and end tags.
        MarkupShape{"ElementsAndBlanksBelowTheBound", [] { return "<r>" + QByteArray("<a/>\n\t ").repeated(kMarkupOverHalfTheBound) + "</r>"; }, true},
        MarkupShape{"OneElementItsTextOfEquals", [] { return "<r>" + QByteArray(kMaxMarkup + 1, '=') + "</r>"; }, true},
        MarkupShape{"OneAttributeItsValueOfEqualsAndLess",
                    [] { return "<r a=\"" + QByteArray("=&lt;").repeated(kMaxMarkup / 2 + 1) + "\"/>"; }, true},
        MarkupShape{"ElementsWithTheirEndTagsBelowTheBound", [] { return "<r>" + QByteArray("<a></a>").repeated(kMarkupOverHalfTheBound) + "</r>"; }, true}),
    [](const testing::TestParamInfo<MarkupShape>& info) { return std::string(info.param.name); });
