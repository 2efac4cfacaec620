/*
 * Answers which picture, web page and name belong to a controller or fixture, from tables fixed in
 * the code. A controller is first reduced to a 16-bit code by productTypeOf, and imageFileName and
 * productPageUrl look that code up. Fixtures skip this step: their name and channel count come
 * from the class and type byte of the serial number. The tables are filled on first use and only
 * read afterwards; what can change at run time is the image prefix and the host settings.
 */
#include "controllers/productresourcelibrary.h"

#include "common/fixtureclassifiers.h"
#include "controllers/devicecodes.h"

#include <QHash>
#include <QSettings>

#include <initializer_list>

namespace {

// Product pages live on three hosts; which one a row uses is fixed, the
// host names are settings.
enum class Host { ProductSite, SecondSite, ParentCompany };

struct ProductPage
{
    Host host;
    // Starts with a slash, because productPageUrl joins host and path without adding one.
    QString path;
};

// Lets many codes share one value: each code gets its own hash entry, so a lookup needs no search
// through ranges or lists. A code added twice keeps the later value, since QHash::insert replaces
// the earlier one.
template <typename Value>
class CodeTable
{
public:
    void add(std::initializer_list<quint32> codes, const Value& value)
    {
        for (quint32 code : codes)
            entries.insert(code, value);
    }
    // Both ends are included: 129 to 132 makes four entries. last must stay below the largest
    // quint32, because the counter would otherwise wrap to 0 and the loop would not end.
    void addRange(quint32 first, quint32 last, const Value& value)
    {
        for (quint32 code = first; code <= last; ++code)
            entries.insert(code, value);
    }
    // The pointer leads into the table itself and would become invalid with a later insert. The
    // tables below are const once built, so their pointers last. Null means the code is not
    // listed.
    const Value* find(quint32 code) const
    {
        const auto it = entries.constFind(code);
        return it == entries.constEnd() ? nullptr : &it.value();
    }

private:
    QHash<quint32, Value> entries;
};

// Two kinds of code share this table: the small numbers are type bytes from serial numbers, the
// named constants belong to controllers without such a byte. The constants lie far above 255, so
// the two kinds cannot collide.
const CodeTable<QString>& pictures()
{
    // The lambda runs once, at the first call, even if two threads arrive together; C++ guarantees
    // this for a local static. Later calls return the finished table.
    static const CodeTable<QString> table = [] {
        CodeTable<QString> t;
        t.add({32, 33, 45, 46, 117}, QStringLiteral("vmq210vmq720.png"));
        t.add({48, 49, 53, 73}, QStringLiteral("vmq24vmqR.png"));
        t.add({57, 58}, QStringLiteral("linkwell.png"));
        t.add({78}, QStringLiteral("zvmq24.png"));
        t.add({79, 96, 98, 99, 106}, QStringLiteral("zvmq640.png"));
        t.add({100, 101, 102, 107, 108, 109, 111}, QStringLiteral("kdpellis.png"));
        t.add({114}, QStringLiteral("sarvel.png"));
        t.add({127}, QStringLiteral("linkwellpro.png"));
        // Listed, but the program carries no such picture: the controller
        // bar then shows none.
        t.addRange(129, 132, QStringLiteral("talvo.png"));
        t.add({137}, QStringLiteral("flarion.png"));
        t.add({ProductResourceLibrary::PortivaProCode}, QStringLiteral("enttec.png"));
        t.add({ProductResourceLibrary::Cuebox3Code}, QStringLiteral("cx3.png"));
        t.add({ProductResourceLibrary::OmnibridgeCode}, QStringLiteral("omnibridge.png"));
        t.add({ProductResourceLibrary::TetherpodCode}, QStringLiteral("tetherpod.png"));
        t.add({ProductResourceLibrary::VivraPlayerCode}, QStringLiteral("vpx.png"));
        return t;
    }();
    return table;
}

const CodeTable<ProductPage>& productPages()
{
    static const CodeTable<ProductPage> table = [] {
        CodeTable<ProductPage> t;
        t.add({32, 45, 117}, {Host::ProductSite, QStringLiteral("/ls/vmq/vmq210x")});
        t.add({33, 46}, {Host::ProductSite, QStringLiteral("/ls/vmq/vmq720x")});
        t.add({48, 49, 53, 57, 58, 73, 78}, {Host::ProductSite, QStringLiteral("/ls/vmq")});
        t.add({79, 98}, {Host::ProductSite, QStringLiteral("/ls/vmq/zvmq640")});
        t.add({96, 99}, {Host::ProductSite, QStringLiteral("/ls/vmq/zvmq64012")});
        t.add({106}, {Host::ProductSite, QStringLiteral("/ls/vmq/zvmq64024")});
        t.add({100, 101, 102, 107, 108, 109, 111}, {Host::ProductSite, QStringLiteral("/ls/rgb/pelliskd")});
        t.add({114}, {Host::ProductSite, QStringLiteral("/ls/rgb/sarvel")});
        t.add({127}, {Host::ProductSite, QStringLiteral("/ls/vmq/linkwellpro/")});
        t.add({129, 132}, {Host::ProductSite, QStringLiteral("/ls/rgb/talvo")});
        t.add({137}, {Host::ProductSite, QStringLiteral("/ls/rgb/flarionhxt")});
        t.add({ProductResourceLibrary::PortivaProCode},
              {Host::SecondSite, QStringLiteral("/ls/controllers/portivapro")});
        t.add({ProductResourceLibrary::Cuebox3Code}, {Host::SecondSite, QStringLiteral("/ls/controllers/cuebox3")});
        t.add({ProductResourceLibrary::OmnibridgeCode}, {Host::ProductSite, QStringLiteral("/ls")});
        t.add({ProductResourceLibrary::TetherpodCode}, {Host::ParentCompany, QStringLiteral("/ls")});
        t.add({ProductResourceLibrary::VivraPlayerCode},
              {Host::ProductSite, QStringLiteral("/ls/controllers/vivraplayer/")});
        return t;
    }();
    return table;
}

// Keyed by the type byte alone. fixtureModelName looks at the fixture class first, so for some
// serial numbers an entry here is never reached.
const CodeTable<QString>& modelNamesByType()
{
    static const CodeTable<QString> table = [] {
        CodeTable<QString> t;
        t.add({17, 18, 20, 21, 26, 27, 28, 38, 39, 55, 56, 63}, QStringLiteral("Vivra Lorvan"));
        t.add({19}, QStringLiteral("QLM-000080/1/2/3/4"));
        t.add({22}, QStringLiteral("V-Torrel"));
        t.add({23, 70, 71, 72, 89}, QStringLiteral("tK MR"));
        t.add({25, 30, 41, 43, 83}, QStringLiteral("Beamora 6"));
        t.add({29, 100, 101, 102, 107, 108, 109, 111}, QStringLiteral("Vivra Pellis Kordane"));
        t.add({31, 42, 44, 75}, QStringLiteral("Beamora 12"));
        t.add({34, 35, 51, 52, 81, 118}, QStringLiteral("Brisko"));
        t.add({37, 84, 119}, QStringLiteral("Flarion"));
        t.add({40, 80, 121}, QStringLiteral("V-Torrel 2"));
        t.add({50, 103, 104, 105, 120}, QStringLiteral("Beamora"));
        t.add({54, 76}, QStringLiteral("Dresk"));
        t.add({60, 67}, QStringLiteral("Vivra MR"));
        t.add({64}, QStringLiteral("tK V-Torrel"));
        t.add({65, 88}, QStringLiteral("tK Dresk"));
        t.add({66, 113}, QStringLiteral("tK Beamora"));
        t.add({69, 87, 90}, QStringLiteral("tK Profile"));
        t.add({74, 135}, QStringLiteral("Beamora Kordane"));
        t.add({77}, QStringLiteral("TPV K-507"));
        t.add({85}, QStringLiteral("TPV M-507"));
        t.add({86}, QStringLiteral("TPV K-508"));
        t.add({91, 97}, QStringLiteral("tK Lorvan"));
        t.add({94}, QStringLiteral("tK Beamora Kordane"));
        t.add({95}, QStringLiteral("Tovik"));
        t.add({114}, QStringLiteral("Sarvel Kordane"));
        t.add({125, 133}, QStringLiteral("Vivra Lorvan RZ Kordane / Wendle Kordane"));
        t.add({126, 138}, QStringLiteral("tK Lorvan RZ Kordane / tK Wendle Kordane"));
        t.add({127}, QStringLiteral("Linkwell G2"));
        t.add({128}, QStringLiteral("Beamora HXT"));
        t.add({129}, QStringLiteral("Talvo Kordane"));
        t.add({130}, QStringLiteral("tK Talvo Kordane"));
        t.add({131}, QStringLiteral("nQ Talvo Kordane"));
        t.add({132}, QStringLiteral("RGBAW Talvo Kordane"));
        t.add({134}, QStringLiteral("Mini Brisko KD"));
        return t;
    }();
    return table;
}

// Starts with the pair of the product site and replaces key and default together for the other two
// hosts, so that they cannot get mixed. The default applies only when the key is absent: a host
// stored as an empty text is returned empty.
QString hostSetting(Host host)
{
    const char* key = ProductResourceLibrary::ProductSiteHostKey;
    const char* defaultHost = ProductResourceLibrary::DefaultProductSiteHost;
    if (host == Host::SecondSite) {
        key = ProductResourceLibrary::SecondSiteHostKey;
        defaultHost = ProductResourceLibrary::DefaultSecondSiteHost;
    } else if (host == Host::ParentCompany) {
        key = ProductResourceLibrary::ParentCompanyHostKey;
        defaultHost = ProductResourceLibrary::DefaultParentCompanyHost;
    }
    return QSettings().value(QLatin1String(key), QLatin1String(defaultHost)).toString();
}

} // namespace

// These keys name entries in the users' settings. After renaming one, a host configured under the
// old key would be ignored in favour of the default.
const char* const ProductResourceLibrary::ProductSiteHostKey = "product_pages/product_site_host";
const char* const ProductResourceLibrary::SecondSiteHostKey = "product_pages/second_site_host";
const char* const ProductResourceLibrary::ParentCompanyHostKey = "product_pages/parent_company_host";
const char* const ProductResourceLibrary::DefaultProductSiteHost = "www.lumivex.example";
const char* const ProductResourceLibrary::DefaultSecondSiteHost = "lumivex.example";
const char* const ProductResourceLibrary::DefaultParentCompanyHost = "www.lumivex-group.example";

// The one instance is made at the first call. Its prefix is therefore shared by all callers.
ProductResourceLibrary& ProductResourceLibrary::instance()
{
    static ProductResourceLibrary library;
    return library;
}

// Affects later lookups; names already handed out keep the old prefix. It is joined without a
// separator, so a directory must end in a slash: ":/img/" and code 57 give ":/img/linkwell.png".
void ProductResourceLibrary::setImagePathPrefix(const QString& newPrefix)
{
    prefix = newPrefix;
}

QString ProductResourceLibrary::imageFileName(quint16 productType) const
{
    const QString* file = pictures().find(productType);
    return file ? prefix + *file : QString();
}

QString ProductResourceLibrary::productPageUrl(quint16 productType) const
{
    // The page is looked up before the host setting is read, so an unlisted code yields an empty
    // string and not an address made of the host alone.
    const ProductPage* page = productPages().find(productType);
    if (!page)
        return QString();
    // The pages are served over plain HTTP; only the host is configurable.
    return QStringLiteral("http://") + hostSetting(page->host) + page->path;
}

// An Omnibridge is a Raylink device too but has a code of its own. productType() asks this method
// whether to read the serial number, and productTypeOf() makes the same split again. The two must
// agree: otherwise a Raylink device would be looked up by the serial number 0.
bool ProductResourceLibrary::namedBySerialNumber(quint32 interfaceType, quint32 deviceType)
{
    return interfaceType == InterfaceType::Raylink && deviceType != DeviceType::Omnibridge;
}

// A Raylink device ends in the first branch with either the Omnibridge code or its type byte. Over
// USB only the four listed device types have a code. What remains gets NoProductCode, which no
// table lists, so picture and page come out empty.
quint16 ProductResourceLibrary::productTypeOf(quint32 interfaceType, quint32 deviceType, quint64 serialNumber)
{
    if (interfaceType == InterfaceType::Raylink) {
        if (deviceType == DeviceType::Omnibridge)
            return OmnibridgeCode;
        return quint16(fixtureTypeByte(serialNumber));
    }
    if (interfaceType == InterfaceType::Usb) {
        switch (deviceType) {
        case DeviceType::Cuebox3:
            return Cuebox3Code;
        case DeviceType::VivraPlayer:
            return VivraPlayerCode;
        case DeviceType::PortivaPro:
            return PortivaProCode;
        case DeviceType::Tetherpod:
            return TetherpodCode;
        default:
            break;
        }
    }
    return NoProductCode;
}

QString ProductResourceLibrary::fixtureModelName(quint64 sn) const
{
    // The class is tested before the type byte, because these three values settle the name on
    // their own. For class 0x1003 the table is not asked, whatever it holds for the byte.
    switch (fixtureClass(sn)) {
    case 0x1001:
        return QStringLiteral("tK Beamora Kordane");
    case 0x1003:
        return QStringLiteral("Beamora Kordane");
    case 0x1004:
        return QStringLiteral("nQ Lorvan RZ / nQ Wendle KD Precision Dimming");
    default:
        break;
    }
    const QString* name = modelNamesByType().find(fixtureTypeByte(sn));
    return name ? *name : QStringLiteral("Unknown Fixture");
}

// -1 is a marker and not a count, so callers must test for it before calculating with the result.
// Class 0x1004 gives -1 whatever its type byte is. Otherwise the byte decides: 114 gives -1, 127
// gives 3, and a type that is not listed gives 3 as well.
int ProductResourceLibrary::fixedChannelCount(quint64 sn) const
{
    if (fixtureClass(sn) == 0x1004)
        return -1;
    switch (fixtureTypeByte(sn)) {
    case 114:
    case 120:
    case 128:
    case 129:
    case 130:
    case 131:
    case 132:
        return -1;
    default:
        return 3;
    }
}
