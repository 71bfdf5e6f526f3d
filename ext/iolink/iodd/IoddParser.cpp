#include "ext/iolink/iodd/IoddParser.h"

#include <QFile>
#include <QFileInfo>

#include "ext/iolink/iodd/Encodings.h"
#include "ext/iolink/iodd/IoddFolder.h"
#include "ext/iolink/master/NumberText.h"
#include "platform/forms/MsgBox.h"

namespace tvk::iolink {

namespace {

const QString kId = QStringLiteral("id");
const QString kTextId = QStringLiteral("textId");

QString attr(const xml::Node& n, const char* name) { return n.attribute(QLatin1String(name)); }
bool has(const xml::Node& n, const char* name) { return n.hasAttribute(QLatin1String(name)); }
int32_t number(const xml::Node& n, const char* name) { return static_cast<int32_t>(ParseNumberText(attr(n, name))); }

QString nameText(const IoddSelector& my, const xml::Node& n, const xml::NodeList& texts)
{
    const xml::Node name = my.one(n, QStringLiteral("my:Name"));
    return name ? LookupText(texts, attr(name, "textId")) : QString();
}

bool isTrueText(const QString& text)
{
    return text.toLower().contains(QLatin1String("true")) || ParseNumberText(text) == 1;
}

void readSingleValues(const IoddSelector& my, const xml::Node& datatype, const xml::NodeList& texts, bool boolean,
                      IOLINKDATAITEM& item)
{
    for (const xml::Node& sv : my.all(datatype, QStringLiteral("my:SingleValue"))) {
        IOLINKSINGLEVALUE v;
        const QString value = attr(sv, "value");
        v.text = value;
        if (const xml::Node name = my.one(sv, QStringLiteral("my:Name")))
            v.text = LookupText(texts, attr(name, "textId"));
        v.value = boolean ? (isTrueText(value) ? 1 : 0) : static_cast<int32_t>(ParseNumberText(value));
        item.singleValues.push_back(v);
    }
}

int byteLengthOf(const xml::Node& datatype, const IOLINKVARIABLE& v)
{
    if (datatype && has(datatype, "bitLength"))
        return static_cast<int>((ParseNumberText(attr(datatype, "bitLength")) + 7) / 8);
    int64_t bits = 0;
    for (const IOLINKDATAITEM& i : v.items)
        bits += i.bitLength;
    return static_cast<int>((bits + 7) / 8);
}

// Items of a variable are bounded: a datatype that claims more than an IO-Link parameter can
// hold (an array count from a broken file) does not make the reader run on.
constexpr int kMaxItems = 2048;

void fillItems(const IoddSelector& my, IOLINKVARIABLE& v, IOLINKDATAITEM& scratch, const xml::Node& datatype,
               const xml::NodeList& texts, const xml::NodeList* datatypes, const xml::NodeList* infos,
               const QString& defaultValue, const QString& access)
{
    if (xsiAttribute(datatype, QStringLiteral("type")) == QLatin1String("ArrayT")) {
        // The elements of an array are one item: it is read once, and only the subindex and the
        // offset move (reading each again made a large count cost seconds).
        if (!FillDataItem(my, 0, datatype, texts, datatypes, infos, defaultValue, access, scratch))
            return;
        const IOLINKDATAITEM first = scratch;
        const int64_t count = ParseNumberText(attr(datatype, "count"));
        for (int pos = 0; pos < kMaxItems && pos < count; ++pos) {
            scratch = first;
            scratch.subindex = pos + 1;
            scratch.bitOffset = static_cast<int32_t>((count - scratch.subindex) * scratch.bitLength);
            v.items.push_back(scratch);
        }
        return;
    }
    for (int pos = 0; pos < kMaxItems; ++pos) {
        if (!FillDataItem(my, pos, datatype, texts, datatypes, infos, defaultValue, access, scratch))
            break;
        v.items.push_back(scratch);
    }
}

} // namespace

xml::Node ResolveDatatype(const IoddSelector& my, const xml::Node& element, const xml::NodeList* datatypes)
{
    if (!element)
        return {};
    if (const xml::Node d = my.one(element, QStringLiteral("my:Datatype")))
        return d;
    if (const xml::Node d = my.one(element, QStringLiteral("my:SimpleDatatype")))
        return d;
    if (!datatypes)
        return {};
    const xml::Node ref = my.one(element, QStringLiteral("my:DatatypeRef"));
    if (!ref)
        return {};
    const QString id = attr(ref, "datatypeId");
    for (const xml::Node& d : *datatypes)
        if (d.attribute(kId) == id)
            return d;
    return {};
}

bool FillDataItem(const IoddSelector& my, int position, const xml::Node& datatypeIn, const xml::NodeList& texts,
                  const xml::NodeList* datatypes, const xml::NodeList* recordItemInfos, const QString& defaultValue,
                  const QString& accessRights, IOLINKDATAITEM& item)
{
    item.singleValues.clear();
    if (!datatypeIn)
        return false;
    xml::Node datatype = datatypeIn;
    QString type = xsiAttribute(datatype, QStringLiteral("type"));
    item.subindex = 0;
    item.bitOffset = 0;
    item.accessRights = accessRights;
    bool composite = false;
    bool array = false;
    int64_t count = 0;
    QString def = defaultValue;

    if (type == QLatin1String("RecordT")) {
        const xml::NodeList records = my.all(datatype, QStringLiteral("my:RecordItem"));
        if (position >= static_cast<int>(records.size()))
            return false;
        const xml::Node record = records[static_cast<size_t>(position)];
        item.subindex = number(record, "subindex");
        item.bitOffset = number(record, "bitOffset");
        if (has(record, "accessRightRestriction"))
            item.accessRights = attr(record, "accessRightRestriction");
        if (recordItemInfos) {
            for (const xml::Node& info : *recordItemInfos)
                if (number(info, "subindex") == item.subindex)
                    def = attr(info, "defaultValue");
        }
        if (has(datatype, "subindexAccessSupported") && attr(datatype, "subindexAccessSupported").toLower() == QLatin1String("false"))
            item.accessRights += QStringLiteral(" s");
        item.name = nameText(my, record, texts);
        datatype = ResolveDatatype(my, record, datatypes);
        if (!datatype)
            return false;
        type = xsiAttribute(datatype, QStringLiteral("type"));
        composite = true;
    } else if (type == QLatin1String("ArrayT")) {
        count = ParseNumberText(attr(datatype, "count"));
        if (position >= count)
            return false;
        if (has(datatype, "subindexAccessSupported") && attr(datatype, "subindexAccessSupported").toLower() == QLatin1String("false"))
            item.accessRights += QStringLiteral(" s");
        datatype = ResolveDatatype(my, datatype, datatypes);
        if (!datatype)
            return false;
        type = xsiAttribute(datatype, QStringLiteral("type"));
        item.subindex = position + 1;
        composite = true;
        array = true;
    }
    if (position != 0 && !composite)
        return false;

    if (type == QLatin1String("BooleanT")) {
        item.typeName = QStringLiteral("BOOL");
        item.bitLength = 1;
        if (!def.isEmpty())
            def = isTrueText(def) ? QStringLiteral("1") : QStringLiteral("0");
        readSingleValues(my, datatype, texts, true, item);
    } else if (type.contains(QLatin1String("IntegerT"))) {
        item.bitLength = number(datatype, "bitLength");
        item.typeName = (type.startsWith(QLatin1Char('U')) ? QStringLiteral("UINT") : QStringLiteral("INT"))
                        + QString::number(item.bitLength);
        readSingleValues(my, datatype, texts, false, item);
    } else if (type == QLatin1String("Float32T")) {
        item.typeName = QStringLiteral("Float");
        item.bitLength = 32;
    } else if (type == QLatin1String("StringT")) {
        item.typeName = QStringLiteral("String");
        item.bitLength = number(datatype, "fixedLength") * 8;
    } else if (type == QLatin1String("OctetStringT")) {
        item.typeName = QStringLiteral("OctetString");
        item.bitLength = number(datatype, "fixedLength") * 8;
        def.remove(QStringLiteral("0x")).remove(QStringLiteral("0X")).replace(QLatin1Char(','), QLatin1Char(' '));
    } else if (type == QLatin1String("TimeT")) {
        item.typeName = QStringLiteral("Time");
        item.bitLength = 64;
        def.clear();
    } else if (type == QLatin1String("TimeSpanT")) {
        item.typeName = QStringLiteral("Timespan");
        item.bitLength = 64;
        def.clear();
    } else if (type.contains(QLatin1String("ProcessDataInUnionT")) || type.contains(QLatin1String("ProcessDataOutUnionT"))) {
        if (position != 0)
            return false;
        item.typeName = QStringLiteral("OctetString");
        def.clear();
    } else {
        return false;
    }
    item.defaultValue = def;
    item.value = def;
    if (array)
        item.bitOffset = static_cast<int32_t>((count - item.subindex) * item.bitLength);
    return true;
}

void ParseMenu(const IoddSelector& my, std::vector<IOLINKMENU>& into, const xml::NodeList& menus,
               const xml::NodeList& texts, const QString& menuId, const QString& conditionVariableId,
               int32_t conditionSubindex, int32_t conditionValue, int& depth)
{
    if (depth > kMenuNestingLimit)
        return;
    ++depth;
    for (const xml::Node& m : menus) {
        if (m.attribute(kId) != menuId)
            continue;
        IOLINKMENU menu;
        menu.id = menuId;
        menu.name = nameText(my, m, texts);
        menu.conditionVariableId = conditionVariableId;
        menu.conditionSubindex = conditionSubindex;
        menu.conditionValue = conditionValue;
        for (const xml::Node& child : m.childElements()) {
            const QString name = child.nodeName().section(QLatin1Char(':'), -1);
            if (name == QLatin1String("VariableRef") || name == QLatin1String("RecordItemRef")) {
                IOLINKMENUREF ref;
                ref.variableId = attr(child, "variableId");
                ref.subindex = has(child, "subindex") ? number(child, "subindex") : 0;
                ref.gradient = has(child, "gradient") ? ParseRealText(attr(child, "gradient")) : 0;
                ref.offset = has(child, "offset") ? ParseRealText(attr(child, "offset")) : 0;
                if (has(child, "unitCode"))
                    ref.unitText = UnitTextFromCode(attr(child, "unitCode"));
                ref.accessRightRestriction = attr(child, "accessRightRestriction");
                ref.displayFormat = attr(child, "displayFormat");
                ref.buttonValue = attr(child, "buttonValue");
                menu.refs.push_back(ref);
            } else if (name == QLatin1String("MenuRef")) {
                QString condId;
                int32_t condSub = 0;
                int32_t condValue = 0;
                if (const xml::Node cond = my.one(child, QStringLiteral("my:Condition"))) {
                    condId = attr(cond, "variableId");
                    condSub = has(cond, "subindex") ? number(cond, "subindex") : 0;
                    condValue = number(cond, "value");
                }
                ParseMenu(my, menu.subMenus, menus, texts, attr(child, "menuId"), condId, condSub, condValue, depth);
            }
        }
        into.push_back(std::move(menu));
    }
    --depth;
}

void ParseRoleMenuSet(const IoddSelector& my, std::vector<IOLINKMENU>& role, const xml::NodeList& menus,
                      const xml::Node& roleMenuSet, const xml::NodeList& texts)
{
    if (!roleMenuSet)
        return;
    for (const xml::Node& entry : roleMenuSet.childElements()) {
        if (!has(entry, "menuId"))
            continue;
        int depth = 0;
        ParseMenu(my, role, menus, texts, attr(entry, "menuId"), QString(), 0, 0, depth);
    }
}

void parseIoddDocument(const xml::Document& doc, const xml::Document& standardDefinitions,
                       IOLINKDEVICEDESCRIPTION& d)
{
    const IoddSelector my = IoddSelector::forDocument(doc);
    const xml::Node root = doc.asNode();
    const QString function = QStringLiteral("my:IODevice/my:ProfileBody/my:DeviceFunction/");
    const xml::NodeList datatypes = my.all(root, function + QStringLiteral("my:DatatypeCollection/my:Datatype"));
    const xml::NodeList texts = my.all(root, QStringLiteral("my:IODevice/my:ExternalTextCollection/my:PrimaryLanguage/my:Text"));
    const xml::NodeList processData = my.all(root, function + QStringLiteral("my:ProcessDataCollection/my:ProcessData"));

    IOLINKDATAITEM scratch;
    if (!processData.empty()) {
        const xml::Node pd = processData.front();
        auto direction = [&](IOLINKVARIABLE& v, int index, const char* element, const char* access) {
            v.index = index;
            const QString path = QStringLiteral("my:") + QLatin1String(element);
            if (const xml::Node name = my.one(pd, path + QStringLiteral("/my:Name"))) {
                v.name = LookupText(texts, attr(name, "textId"));
                scratch.name = v.name;
            }
            const xml::Node datatype = ResolveDatatype(my, my.one(pd, path), &datatypes);
            fillItems(my, v, scratch, datatype, texts, &datatypes, nullptr, QString(), QLatin1String(access));
            v.byteLength = byteLengthOf(datatype, v);
        };
        direction(d.processDataIn, 40, "ProcessDataIn", "RO");
        direction(d.processDataOut, 41, "ProcessDataOut", "WO");
    }

    IOLINKVARIABLE variable;
    if (!standardDefinitions.isEmpty()) {
        const IoddSelector stdSel = IoddSelector::forDocument(standardDefinitions);
        const xml::Node sroot = standardDefinitions.asNode();
        const xml::NodeList stdVariables = stdSel.all(sroot, QStringLiteral("my:IODDStandardDefinitions/my:VariableCollection/my:Variable"));
        const xml::NodeList stdTexts = stdSel.all(sroot, QStringLiteral("my:IODDStandardDefinitions/my:ExternalTextCollection/my:PrimaryLanguage/my:Text"));
        for (const xml::Node& ref : my.all(root, function + QStringLiteral("my:VariableCollection/my:StdVariableRef"))) {
            const QString id = attr(ref, "id");
            xml::Node sv;
            for (const xml::Node& candidate : stdVariables)
                if (candidate.attribute(kId) == id) {
                    sv = candidate;
                    break;
                }
            if (!sv)
                continue;
            variable.items.clear();
            variable.index = static_cast<int32_t>(ParseNumberText(attr(sv, "index")) & 0xFFFF);
            variable.id = id;
            const QString access = attr(sv, "accessRights");
            variable.name = nameText(stdSel, sv, stdTexts);
            scratch.name = variable.name;
            const QString def = attr(ref, "defaultValue");
            if (id == QLatin1String("V_ProcessDataIn")) {
                variable = d.processDataIn;
            } else if (id == QLatin1String("V_ProcessDataOut")) {
                variable = d.processDataOut;
            } else {
                const xml::Node datatype = stdSel.one(sv, QStringLiteral("my:Datatype"));
                const xml::NodeList infos = my.all(ref, QStringLiteral("my:RecordItemInfo"));
                const xml::NodeList stdRefs = my.all(ref, QStringLiteral("my:StdSingleValueRef"));
                const xml::NodeList ownValues = my.all(ref, QStringLiteral("my:SingleValue"));
                for (int pos = 0; pos < kMaxItems; ++pos) {
                    if (!FillDataItem(stdSel, pos, datatype, stdTexts, &datatypes, &infos, def, access, scratch))
                        break;
                    if (has(ref, "fixedLengthRestriction"))
                        scratch.bitLength = number(ref, "fixedLengthRestriction") * 8;
                    std::vector<IOLINKSINGLEVALUE> kept;
                    for (const xml::Node& r : stdRefs) {
                        const uint64_t wanted = static_cast<uint64_t>(ParseNumberText(attr(r, "value")));
                        if (wanted >> 32)
                            continue;
                        for (const IOLINKSINGLEVALUE& v : scratch.singleValues)
                            if (static_cast<uint32_t>(v.value) == wanted)
                                kept.push_back(v);
                    }
                    scratch.singleValues = kept;
                    for (const xml::Node& own : ownValues) {
                        IOLINKSINGLEVALUE v;
                        v.value = number(own, "value");
                        v.text = attr(own, "value");
                        if (const xml::Node name = my.one(own, QStringLiteral("my:Name")))
                            v.text = LookupText(texts, attr(name, "textId"));
                        scratch.singleValues.push_back(v);
                    }
                    variable.items.push_back(scratch);
                }
                variable.byteLength = byteLengthOf(datatype, variable);
            }
            d.variables.push_back(variable);
        }
    }

    for (const xml::Node& v : my.all(root, function + QStringLiteral("my:VariableCollection/my:Variable"))) {
        variable.items.clear();
        variable.index = static_cast<int32_t>(ParseNumberText(attr(v, "index")) & 0xFFFF);
        variable.id = attr(v, "id");
        const QString def = attr(v, "defaultValue");
        const QString access = attr(v, "accessRights");
        variable.name = nameText(my, v, texts);
        scratch.name = variable.name;
        const xml::Node datatype = ResolveDatatype(my, v, &datatypes);
        const xml::NodeList infos = my.all(v, QStringLiteral("my:RecordItemInfo"));
        fillItems(my, variable, scratch, datatype, texts, &datatypes, &infos, def, access);
        variable.byteLength = byteLengthOf(datatype, variable);
        d.variables.push_back(variable);
    }

    const QString ui = function + QStringLiteral("my:UserInterface/");
    const xml::NodeList menus = my.all(root, ui + QStringLiteral("my:MenuCollection/my:Menu"));
    ParseRoleMenuSet(my, d.roleMenus.observer, menus, my.one(root, ui + QStringLiteral("my:ObserverRoleMenuSet")), texts);
    ParseRoleMenuSet(my, d.roleMenus.maintenance, menus, my.one(root, ui + QStringLiteral("my:MaintenanceRoleMenuSet")), texts);
    ParseRoleMenuSet(my, d.roleMenus.specialist, menus, my.one(root, ui + QStringLiteral("my:SpecialistRoleMenuSet")), texts);
}

void ParseIoddDescription(QWidget* owner, IOLINKDEVICEDESCRIPTION& d, const QString& folder)
{
    d.clearParsed();
    if (d.fileName.isEmpty())
        return;
    // The file name comes from the catalogue or the host's XML: only a plain name in the folder.
    if (d.fileName.contains(QLatin1Char('/')) || d.fileName.contains(QLatin1Char('\\')) || d.fileName == QLatin1String("..")
        || d.fileName == QLatin1String("."))
        return;
    const QString path = folder + d.fileName;
    if (!QFileInfo(path).isFile())
        return;
    xml::Document doc;
    if (!doc.load(path)) {
        const xml::ParseError& e = doc.parseError();
        QFile f(path);
        QString source;
        int filePos = 0;
        if (f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = f.readAll().split('\n');
            for (int i = 0; i < e.line - 1 && i < lines.size(); ++i)
                filePos += static_cast<int>(lines[i].size()) + 1;
            if (e.line >= 1 && e.line <= lines.size())
                source = QString::fromUtf8(lines[e.line - 1]).trimmed();
            filePos += qMax(e.column - 1, 0);
        }
        forms::MsgBox::show(owner, parseErrorText(path, e.reason, source, 0xC00CE000u, filePos, e.line, e.column),
                            QStringLiteral("Error Parsing Xml"), forms::MsgBox::Icon::None, forms::MsgBox::Buttons::Ok);
        return;
    }
    xml::Document standard;
    if (!standard.load(folder + kStandardDefinitions))
        standard = xml::Document();
    parseIoddDocument(doc, standard, d);
}

} // namespace tvk::iolink
