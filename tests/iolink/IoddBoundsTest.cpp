// IODD files that ask for more than a device can have: lengths beyond what an ISDU carries, and
// menus that name each other over and over. Such a file is refused whole with a message that names
// the file and what it asks for, leaves the description without parsed members, and is read in well
// under a second, whatever its shape.
#include <functional>
#include <memory>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "IoddFixture.h"
#include "ext/iolink/iodd/IoddParser.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/MsgBoxWindow.h"
#include "support/Growth.h"

using namespace tvk;
using namespace tvk::iolink;
using namespace tvk::test;

namespace {

// An IODD whose device function holds the body, with one text, as small as the reader takes it.
QByteArray iodd(const QString& function)
{
    return QStringLiteral("<IODevice xmlns=\"urn:i\" xmlns:x=\"http://www.w3.org/2001/XMLSchema-instance\"><ProfileBody>"
                          "<DeviceFunction>%1</DeviceFunction></ProfileBody><ExternalTextCollection><PrimaryLanguage>"
                          "<Text id=\"t\" value=\"T\"/></PrimaryLanguage></ExternalTextCollection></IODevice>")
        .arg(function)
        .toUtf8();
}

QByteArray standardDefinitions(const QString& variables)
{
    return QStringLiteral("<IODDStandardDefinitions xmlns=\"urn:i\" xmlns:x=\"http://www.w3.org/2001/XMLSchema-instance\">"
                          "<VariableCollection>%1</VariableCollection></IODDStandardDefinitions>")
        .arg(variables)
        .toUtf8();
}

QString variable(const QString& id, const QString& datatype)
{
    return QStringLiteral("<Variable id=\"%1\" index=\"64\" accessRights=\"rw\">%2<Name textId=\"t\"/></Variable>").arg(id, datatype);
}

QString variables(const QString& body) { return QStringLiteral("<VariableCollection>%1</VariableCollection>").arg(body); }

// The body repeated as often as the whole file stays within limit bytes: the part before the
// repetition, the repeated part (given its number) and the part after it.
QByteArray fill(int limit, const std::function<QByteArray(const QString&)>& wrap, const std::function<QString(int)>& part)
{
    QString body;
    for (int n = 0;; ++n) {
        const QString more = body + part(n);
        if (wrap(more).size() > limit)
            break;
        body = more;
    }
    return wrap(body);
}

class IoddBounds : public IoddFolderFixture {
protected:
    struct Parsed {
        IOLINKDEVICEDESCRIPTION description;
        QStringList messages;
        double ms = 0;
    };

    Parsed parse(const QByteArray& file, const QByteArray& standard = {})
    {
        write(QStringLiteral("device.xml"), file);
        if (!standard.isEmpty())
            write(kStandardDefinitions, standard);
        forms::ScopedMsgBoxAnswer answer;
        forms::MsgBoxRecorder recorder;
        Parsed p;
        p.description.fileName = QStringLiteral("device.xml");
        // The processor time of this thread: what a busy machine takes from the parse does not count.
        const double start = growth_detail::threadMs();
        ParseIoddDescription(nullptr, p.description, folder);
        p.ms = growth_detail::threadMs() - start;
        p.messages = recorder.texts();
        return p;
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static bool empty(const IOLINKDEVICEDESCRIPTION& d)
    {
        return d.variables.empty() && d.processDataIn.items.empty() && d.processDataOut.items.empty()
            && d.roleMenus.observer.empty() && d.roleMenus.maintenance.empty() && d.roleMenus.specialist.empty();
    }
};

} // namespace

// Lengths beyond what an ISDU carries (232 octets) are refused when the file is read, naming the
// variable; a length at the limit is read. The other variables of a refused file are not kept.
TEST_F(IoddBounds, ALengthBeyondWhatAnIsduCarriesIsRefusedNamingTheVariable)
{
    struct Case {
        const char* what;
        QString datatype;
        const char* named;   // in the message; null: the file is read
    };
    const auto record = [](const char* itemAttributes, const char* itemType) {
        return QStringLiteral("<Datatype x:type=\"RecordT\" bitLength=\"16\"><RecordItem subindex=\"1\" %1>"
                              "<SimpleDatatype x:type=\"%2\"/><Name textId=\"t\"/></RecordItem></Datatype>")
            .arg(QLatin1String(itemAttributes), QLatin1String(itemType));
    };
    const Case cases[] = {
        {"a string of 268435455 octets", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"268435455\"/>"), "V_Text"},
        {"a string beyond what a member holds", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"0x100000000\"/>"), "V_Text"},
        {"an octet string of 233 octets", QStringLiteral("<Datatype x:type=\"OctetStringT\" fixedLength=\"233\"/>"), "V_Text"},
        {"an octet string of 232 octets", QStringLiteral("<Datatype x:type=\"OctetStringT\" fixedLength=\"232\"/>"), nullptr},
        {"a string of a negative length", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"-1\"/>"), "V_Text"},
        {"an integer of 5000 bits", QStringLiteral("<Datatype x:type=\"UIntegerT\" bitLength=\"5000\"/>"), "V_Text"},
        {"an array of 100000 bytes",
         QStringLiteral("<Datatype x:type=\"ArrayT\" count=\"100000\"><SimpleDatatype x:type=\"UIntegerT\" bitLength=\"8\"/></Datatype>"),
         "V_Text"},
        {"an array of 2^40 booleans",
         QStringLiteral("<Datatype x:type=\"ArrayT\" count=\"0x10000000000\"><SimpleDatatype x:type=\"BooleanT\"/></Datatype>"),
         "V_Text"},
        {"an array of 30 64-bit numbers",
         QStringLiteral("<Datatype x:type=\"ArrayT\" count=\"30\"><SimpleDatatype x:type=\"UIntegerT\" bitLength=\"64\"/></Datatype>"),
         "V_Text"},
        {"an array of 29 64-bit numbers",
         QStringLiteral("<Datatype x:type=\"ArrayT\" count=\"29\"><SimpleDatatype x:type=\"UIntegerT\" bitLength=\"64\"/></Datatype>"),
         nullptr},
        {"a record of 99999 bits", QStringLiteral("<Datatype x:type=\"RecordT\" bitLength=\"99999\"/>"), "V_Text"},
        {"a record item at bit 2000", record("bitOffset=\"2000\"", "BooleanT"), "V_Text"},
        {"a record item at a negative bit", record("bitOffset=\"0xFFFFFFFF\"", "BooleanT"), "V_Text"},
        {"a record item of a string too long", record("bitOffset=\"0\"", "StringT\" fixedLength=\"300"), "V_Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString menus = QStringLiteral("<UserInterface><MenuCollection><Menu id=\"m\"><VariableRef variableId=\"V_Text\"/>"
                                             "</Menu></MenuCollection><ObserverRoleMenuSet><X menuId=\"m\"/>"
                                             "</ObserverRoleMenuSet></UserInterface>");
        const Parsed p = parse(iodd(variables(variable(QStringLiteral("V_Good"), QStringLiteral("<Datatype x:type=\"BooleanT\"/>"))
                                              + variable(QStringLiteral("V_Text"), c.datatype))
                                    + menus));
        EXPECT_LT(p.ms, 1000 * kTimeAllowance);
        if (!c.named) {
            EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join(u'\n').toStdString();
            ASSERT_EQ(p.description.variables.size(), 2u);
            EXPECT_LE(p.description.variables[1].byteLength, kIsduMaxOctets);
            continue;
        }
        ASSERT_EQ(p.messages.size(), 1);
        const QString& m = p.messages[0];
        EXPECT_TRUE(m.startsWith(QStringLiteral("Error parsing descriptions! 'device.xml'\n"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("\"%1\" (index 0x0040)").arg(QLatin1String(c.named)))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("232"))) << m.toStdString();
        EXPECT_TRUE(empty(p.description));
    }
}

// The refusal names the variable; a name of 50,000 characters ran past the box's edge. The box cuts
// it in its middle with "…" (its start and end shown) and stays within the screen; the text the
// box is given keeps the whole name.
TEST_F(IoddBounds, TheRefusalBoxCutsAVariableNameWiderThanItself)
{
    const QString name = QStringLiteral("V_") + QString(50000, u'n') + QStringLiteral("_End");
    const Parsed p = parse(iodd(variables(variable(name, QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"300\"/>")))));
    ASSERT_EQ(p.messages.size(), 1);
    EXPECT_TRUE(p.messages[0].contains(name));
    std::unique_ptr<QMessageBox> box(forms::buildMsgBoxWindow(nullptr, p.messages[0], QStringLiteral("Error Parsing Xml"),
                                                             forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok,
                                                             forms::MsgBox::Result::Ok));
    const QString shown = box->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("\"V_nnn"))) << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("nn_End\" (index 0x0040)"))) << shown.right(200).toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    box->show();
    EXPECT_LE(box->width(), QGuiApplication::primaryScreen()->availableGeometry().width());
}

// A parameter's data item is read and written where its datatype places it: an item of no bits, one
// that reaches beyond its record's bits, or a string in an encoding that is neither UTF-8 nor
// US-ASCII makes the file refused, naming the variable and the item; the others are read.
TEST_F(IoddBounds, ADataItemThatCannotBeReadOrWrittenAsPlacedIsRefused)
{
    const auto record = [](const char* item) {
        return QStringLiteral("<Datatype x:type=\"RecordT\" bitLength=\"16\"><RecordItem subindex=\"1\" bitOffset=\"0\">"
                              "<SimpleDatatype x:type=\"UIntegerT\" bitLength=\"4\"/><Name textId=\"t\"/></RecordItem>"
                              "%1</Datatype>")
            .arg(QLatin1String(item));
    };
    const struct {
        const char* what;
        QString datatype;
        const char* refusal;   // after "... has a data item "T" (subindex n)"; null: the file is read
    } cases[] = {
        {"a record item partly beyond its record",
         record("<RecordItem subindex=\"2\" bitOffset=\"12\"><SimpleDatatype x:type=\"UIntegerT\" bitLength=\"8\"/>"
                "<Name textId=\"t\"/></RecordItem>"),
         " (subindex 2) at bits 12 to 19, beyond the variable's 16 bits."},
        {"a record item wholly beyond its record",
         record("<RecordItem subindex=\"2\" bitOffset=\"16\"><SimpleDatatype x:type=\"BooleanT\"/><Name textId=\"t\"/>"
                "</RecordItem>"),
         " (subindex 2) at bits 16 to 16, beyond the variable's 16 bits."},
        {"a record item up to its record's last bit",
         record("<RecordItem subindex=\"2\" bitOffset=\"8\"><SimpleDatatype x:type=\"UIntegerT\" bitLength=\"8\"/>"
                "<Name textId=\"t\"/></RecordItem>"),
         nullptr},
        {"an integer of 0 bits", QStringLiteral("<Datatype x:type=\"UIntegerT\" bitLength=\"0\"/>"),
         " (subindex 0) of 0 bits; a data item has 1 bit or more."},
        {"a record item of 0 bits",
         record("<RecordItem subindex=\"2\" bitOffset=\"8\"><SimpleDatatype x:type=\"IntegerT\" bitLength=\"0\"/>"
                "<Name textId=\"t\"/></RecordItem>"),
         " (subindex 2) of 0 bits; a data item has 1 bit or more."},
        {"a string of 0 octets", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"0\"/>"),
         " (subindex 0) of 0 bits; a data item has 1 bit or more."},
        {"a string in UTF-16", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"8\" encoding=\"UTF-16\"/>"),
         " (subindex 0) in the encoding \"UTF-16\"; strings are read and written in UTF-8 or US-ASCII."},
        {"a string in UTF-8", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"8\" encoding=\"UTF-8\"/>"), nullptr},
        {"a string in US-ASCII", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"8\" encoding=\"US-ASCII\"/>"),
         nullptr},
        {"a string without encoding", QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"8\"/>"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Parsed p = parse(iodd(variables(variable(QStringLiteral("V_Good"), QStringLiteral("<Datatype x:type=\"BooleanT\"/>"))
                                              + variable(QStringLiteral("V_Text"), c.datatype))));
        if (!c.refusal) {
            EXPECT_TRUE(p.messages.isEmpty()) << p.messages.join(u'\n').toStdString();
            EXPECT_EQ(p.description.variables.size(), 2u);
            continue;
        }
        ASSERT_EQ(p.messages.size(), 1);
        EXPECT_TRUE(p.messages[0].contains(QStringLiteral("The variable \"V_Text\" (index 0x0040) has a data item \"T\"")
                                           + QLatin1String(c.refusal)))
            << p.messages[0].toStdString();
        EXPECT_TRUE(empty(p.description));
    }
}

// The same bounds hold for the lengths a reference to a standard variable gives, and for process
// data.
TEST_F(IoddBounds, StandardVariablesAndProcessDataAreBoundedAlike)
{
    const QByteArray standard = standardDefinitions(
        QStringLiteral("<Variable id=\"V_Tag\" index=\"24\" accessRights=\"rw\"><Datatype x:type=\"StringT\" fixedLength=\"32\"/>"
                       "<Name textId=\"t\"/></Variable>"));
    Parsed p = parse(iodd(variables(QStringLiteral("<StdVariableRef id=\"V_Tag\" fixedLengthRestriction=\"268435455\"/>"))),
                     standard);
    ASSERT_EQ(p.messages.size(), 1);
    EXPECT_TRUE(p.messages[0].contains(QStringLiteral("\"V_Tag\" (index 0x0018)"))) << p.messages[0].toStdString();
    EXPECT_TRUE(empty(p.description));

    p = parse(iodd(variables(QStringLiteral("<StdVariableRef id=\"V_Tag\" fixedLengthRestriction=\"232\"/>"))), standard);
    EXPECT_TRUE(p.messages.isEmpty());
    ASSERT_EQ(p.description.variables.size(), 1u);
    EXPECT_EQ(p.description.variables[0].items.at(0).bitLength, 232 * 8);

    p = parse(iodd(QStringLiteral("<ProcessDataCollection><ProcessData><ProcessDataIn bitLength=\"16\">"
                                  "<Datatype x:type=\"OctetStringT\" fixedLength=\"5000\"/><Name textId=\"t\"/>"
                                  "</ProcessDataIn></ProcessData></ProcessDataCollection>")));
    ASSERT_EQ(p.messages.size(), 1);
    EXPECT_TRUE(p.messages[0].contains(QStringLiteral("ProcessDataIn"))) << p.messages[0].toStdString();
    EXPECT_TRUE(empty(p.description));
}

// Menus that each name the next one six times, twelve levels deep, would be about 6^11 menus: the
// file is refused once the parse has built its bound, long before the memory fills.
TEST_F(IoddBounds, MenusThatNameEachOtherOverAndOverAreRefused)
{
    // Levels of menus "a", "b", ..., each holding a variable and naming the next one six times, as
    // the user interface of an IODD whose observer sees "a".
    const auto tree = [](int levels) {
        QString menus;
        for (int level = 0; level < levels; ++level) {
            menus += QStringLiteral("<Menu id=\"%1\"><VariableRef variableId=\"v\"/>").arg(QChar(u'a' + level));
            for (int k = 0; k < 6 && level + 1 < levels; ++k)
                menus += QStringLiteral("<MenuRef menuId=\"%1\"/>").arg(QChar(u'a' + level + 1));
            menus += QStringLiteral("</Menu>");
        }
        return iodd(QStringLiteral("<UserInterface><MenuCollection>%1</MenuCollection><ObserverRoleMenuSet>"
                                   "<X menuId=\"a\"/></ObserverRoleMenuSet></UserInterface>")
                        .arg(menus));
    };
    const QByteArray file = tree(12);
    EXPECT_LT(file.size(), 3000);
    const Parsed p = parse(file);
    EXPECT_LT(p.ms, 1000 * kTimeAllowance);
    ASSERT_EQ(p.messages.size(), 1);
    EXPECT_TRUE(p.messages[0].startsWith(QStringLiteral("Error parsing descriptions! 'device.xml'\n"))) << p.messages[0].toStdString();
    EXPECT_TRUE(p.messages[0].contains(QStringLiteral("more than %1").arg(kMaxParsedEntries))) << p.messages[0].toStdString();
    EXPECT_TRUE(empty(p.description));

    // Three levels of the same tree are read as they stand: 1 + 6 + 36 menus.
    const Parsed read = parse(tree(3));
    EXPECT_TRUE(read.messages.isEmpty());
    ASSERT_EQ(read.description.roleMenus.observer.size(), 1u);
    const IOLINKMENU& top = read.description.roleMenus.observer[0];
    ASSERT_EQ(top.subMenus.size(), 6u);
    EXPECT_EQ(top.subMenus[5].subMenus.size(), 6u);
    EXPECT_EQ(top.subMenus[5].subMenus[5].refs.size(), 1u);
    EXPECT_TRUE(top.subMenus[5].subMenus[5].subMenus.empty());
}

// The worst shapes within 2 KB: whatever they ask for, the parse ends in well under a second (the
// bound here is generous), and a refusal names the file.
TEST_F(IoddBounds, AnyFileOfTwoKilobytesIsReadInWellUnderASecond)
{
    constexpr int kLimit = 2048;
    const auto function = [](const QString& inner) { return [inner](const QString& body) { return iodd(inner.arg(body)); }; };
    const QString ui = QStringLiteral("<UserInterface><MenuCollection>%1</MenuCollection><ObserverRoleMenuSet><X menuId=\"a\"/>"
                                      "<X menuId=\"a\"/></ObserverRoleMenuSet><SpecialistRoleMenuSet><X menuId=\"a\"/>"
                                      "</SpecialistRoleMenuSet></UserInterface>");
    const QString booleans = QStringLiteral("<DatatypeCollection><Datatype id=\"d\" x:type=\"ArrayT\" count=\"1856\">"
                                            "<SimpleDatatype x:type=\"BooleanT\"><SingleValue value=\"1\"/></SimpleDatatype>"
                                            "</Datatype></DatatypeCollection><VariableCollection>%1</VariableCollection>");
    const QString named = QStringLiteral("<DatatypeCollection><Datatype id=\"s\" x:type=\"UIntegerT\" bitLength=\"1\">"
                                         "<SingleValue value=\"0\"/><SingleValue value=\"1\"/><SingleValue value=\"2\"/>"
                                         "<SingleValue value=\"3\"/></Datatype><Datatype id=\"r\" x:type=\"RecordT\">"
                                         "%1</Datatype></DatatypeCollection><VariableCollection>"
                                         "<Variable id=\"v\" index=\"1\"><DatatypeRef datatypeId=\"r\"/></Variable>"
                                         "<Variable id=\"w\" index=\"2\"><DatatypeRef datatypeId=\"r\"/></Variable>"
                                         "</VariableCollection>");
    const QByteArray arrayOfStandard = standardDefinitions(
        QStringLiteral("<Variable id=\"V_A\" index=\"9\"><Datatype x:type=\"ArrayT\" count=\"1856\"><SimpleDatatype "
                       "x:type=\"BooleanT\"><SingleValue value=\"1\"/><SingleValue value=\"0\"/></SimpleDatatype></Datatype>"
                       "</Variable>"));
    struct Shape {
        const char* what;
        QByteArray file;
        QByteArray standard;
    };
    const Shape shapes[] = {
        {"menus that each name the next one as often as fits",
         fill(kLimit, function(ui),
              [](int n) {
                  QString m = QStringLiteral("<Menu id=\"%1\"><VariableRef variableId=\"v\"/>").arg(QChar(u'a' + n));
                  for (int k = 0; k < 5; ++k)
                      m += QStringLiteral("<MenuRef menuId=\"%1\"/>").arg(QChar(u'a' + n + 1));
                  return m + QStringLiteral("</Menu>");
              }),
         {}},
        {"a menu that names itself as often as fits",
         fill(kLimit, function(ui.arg(QStringLiteral("<Menu id=\"a\"><VariableRef variableId=\"v\"/>%1</Menu>"))),
              [](int) { return QStringLiteral("<MenuRef menuId=\"a\"/>"); }),
         {}},
        {"menus of the same name, each naming that name",
         fill(kLimit, function(ui), [](int) { return QStringLiteral("<Menu id=\"a\"><MenuRef menuId=\"a\"/></Menu>"); }),
         {}},
        {"variables of an array of the most booleans an ISDU carries",
         fill(kLimit, function(booleans),
              [](int n) { return QStringLiteral("<Variable id=\"v%1\" index=\"%1\"><DatatypeRef datatypeId=\"d\"/></Variable>").arg(n); }),
         {}},
        {"records of many items of a type with named values",
         fill(kLimit, function(named),
              [](int n) {
                  return QStringLiteral("<RecordItem subindex=\"%1\" bitOffset=\"%1\"><DatatypeRef datatypeId=\"s\"/></RecordItem>").arg(n);
              }),
         {}},
        {"references to a standard array as often as fit",
         fill(kLimit, function(variables(QStringLiteral("%1"))), [](int) { return QStringLiteral("<StdVariableRef id=\"V_A\"/>"); }),
         arrayOfStandard},
        {"datatypes nested as deep as fits",
         fill(kLimit,
              [](const QString& opened) {
                  const QString nested = opened + QStringLiteral("</Datatype>").repeated(opened.count(QStringLiteral("<Datatype")));
                  return iodd(variables(QStringLiteral("<Variable id=\"v\" index=\"1\">%1</Variable>").arg(nested)));
              },
              [](int) { return QStringLiteral("<Datatype x:type=\"ArrayT\" count=\"9\">"); }),
         {}},
        {"a string as long as a member holds", iodd(variables(variable(QStringLiteral("V_Text"),
                                                                       QStringLiteral("<Datatype x:type=\"StringT\" fixedLength=\"268435455\"/>")))),
         {}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        EXPECT_LE(s.file.size(), kLimit);
        const Parsed p = parse(s.file, s.standard);
        EXPECT_LT(p.ms, 1000 * kTimeAllowance);
        if (!p.messages.isEmpty())
            EXPECT_TRUE(p.messages[0].startsWith(QStringLiteral("Error parsing descriptions! 'device.xml'\n")));
        QFile::remove(folder + kStandardDefinitions);
    }
}
