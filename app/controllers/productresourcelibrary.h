#ifndef VERDALO_PRODUCTRESOURCELIBRARY_H
#define VERDALO_PRODUCTRESOURCELIBRARY_H

#include <QString>
#include <QVariant>
#include <QtGlobal>

// The program's product tables: the picture and product web page of each
// controller, looked up by a 16-bit product-type code, and the model name
// and fixed channel count of the maker's fixtures, looked up by serial
// number. One instance for the whole process.
class ProductResourceLibrary
{
public:
    // Product-type codes of the controllers that the serial number does not
    // name.
    static const quint16 OmnibridgeCode = 0xFD5A;
    static const quint16 Cuebox3Code = 0xFD22;
    static const quint16 VivraPlayerCode = 0xFFFE;
    static const quint16 PortivaProCode = 0x454E;
    static const quint16 TetherpodCode = 0xFEFE;
    static const quint16 NoProductCode = 0xFFFF;

    // The settings that hold the hosts of the product pages, with their
    // defaults: the maker's product site, a second host name of that site,
    // and the site of the maker's parent company.
    static const char* const ProductSiteHostKey;
    static const char* const SecondSiteHostKey;
    static const char* const ParentCompanyHostKey;
    static const char* const DefaultProductSiteHost;
    static const char* const DefaultSecondSiteHost;
    static const char* const DefaultParentCompanyHost;

    static ProductResourceLibrary& instance();

    void setImagePathPrefix(const QString& prefix);
    QString imagePathPrefix() const { return prefix; }

    // The picture of a product, with the prefix in front; empty (without
    // prefix) for a code that has no picture.
    QString imageFileName(quint16 productType) const;
    // The product page as a web address; empty for a code without a page.
    QString productPageUrl(quint16 productType) const;

    // The code of a controller, from its interface type, device type and,
    // for Raylink devices, the type byte of its serial number.
    static quint16 productTypeOf(quint32 interfaceType, quint32 deviceType, quint64 serialNumber);
    static bool namedBySerialNumber(quint32 interfaceType, quint32 deviceType);

    // The code of the controller uid, read through the controller manager's
    // property access (getInterfaceType, getDeviceType, getDeviceProperty).
    template <typename Manager>
    quint16 productType(int uid, Manager* manager) const;
    template <typename Manager>
    QString imageFileNameOf(int uid, Manager* manager) const
    {
        return imageFileName(productType(uid, manager));
    }
    template <typename Manager>
    QString productPageUrlOf(int uid, Manager* manager) const
    {
        return productPageUrl(productType(uid, manager));
    }

    // The model name of one of the maker's fixtures; only the lower 32 bits
    // are examined.
    QString fixtureModelName(quint64 sn) const;
    // 3, or -1 for the models whose channel count depends on their modes.
    int fixedChannelCount(quint64 sn) const;

private:
    ProductResourceLibrary() = default;
    ProductResourceLibrary(const ProductResourceLibrary&) = delete;
    ProductResourceLibrary& operator=(const ProductResourceLibrary&) = delete;

    QString prefix;
};

template <typename Manager>
quint16 ProductResourceLibrary::productType(int uid, Manager* manager) const
{
    if (!manager)
        return NoProductCode;
    const quint32 interfaceType = manager->getInterfaceType(uid);
    const quint32 deviceType = quint32(manager->getDeviceType(uid));
    quint64 serialNumber = 0;
    // Only the serial number of a Raylink device names its product; the
    // others need no further read.
    if (namedBySerialNumber(interfaceType, deviceType))
        serialNumber = manager->getDeviceProperty(uid, QStringLiteral("serial_number")).toULongLong();
    return productTypeOf(interfaceType, deviceType, serialNumber);
}

#endif
