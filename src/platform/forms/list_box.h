#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// An unsorted list of texts, as a hidden list control holds them: entries
// stay in the order they were added, a text added twice is two entries.
// Counts are 32-bit, so the list may grow past 32767 entries.
class ListBox {
public:
    [[nodiscard]] int listCount() const noexcept { return static_cast<int>(m_items.size()); }
    // The entry at index i, or an empty text for an index outside the list.
    [[nodiscard]] QString list(int index) const;
    void addItem(const QString &text) { m_items.append(text); }
    void clear() { m_items.clear(); }
    [[nodiscard]] const QStringList &items() const noexcept { return m_items; }

private:
    QStringList m_items;
};

} // namespace platform
