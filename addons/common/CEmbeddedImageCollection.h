// A plug-in's embedded pictures as an image source of the application's registry: found by
// exact name, inflated once on the first request, shared afterwards.
#pragma once

#include "ImageRegistry.h"
#include "TEmbeddedImage.h"

#include <QHash>
#include <QImage>
#include <QString>

namespace NSEmbeddedImages {

// The image of that name from table (exact, case-sensitive), inflated anew; a null image when
// no entry has the name or its stored bytes do not give the stated size.
QImage findEmbeddedImage(const TEmbeddedImage* table, const QString& name);

// Each plug-in derives its own collection class from this one over its table.
class CEmbeddedImageCollection : public NS_Utilities::IImageSource {
public:
    explicit CEmbeddedImageCollection(const TEmbeddedImage* table);
    QImage image(const QString& name) override;
    // Images inflated so far.
    int inflatedCount() const { return int(m_images.size()); }

private:
    const TEmbeddedImage* m_table;
    bool m_indexed = false;
    QHash<QString, const TEmbeddedImage*> m_entries; // the table's entries by name
    QHash<QString, QImage> m_images;
};

// The registration of one plug-in's collection: made when the file is loaded, removed when it
// is unloaded. Collection is an image source made without arguments (a
// CEmbeddedImageCollection, or a source that paints its pictures when asked).
template <class Collection> class TImageCollectionRegistration {
public:
    TImageCollectionRegistration() { initImageCollection(); }
    ~TImageCollectionRegistration() { cleanupImageCollection(); }
    TImageCollectionRegistration(const TImageCollectionRegistration&) = delete;
    TImageCollectionRegistration& operator=(const TImageCollectionRegistration&) = delete;

    void initImageCollection()
    {
        if (m_collection)
            return;
        m_collection = new Collection;
        NS_Utilities::addImageSource(m_collection);
    }
    void cleanupImageCollection()
    {
        if (!m_collection)
            return;
        NS_Utilities::removeImageSource(m_collection);
        delete m_collection;
        m_collection = nullptr;
    }
    Collection* collection() const { return m_collection; }

private:
    Collection* m_collection = nullptr;
};

} // namespace NSEmbeddedImages
