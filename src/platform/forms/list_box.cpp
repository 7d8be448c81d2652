#include "list_box.h"

namespace platform {

QString ListBox::list(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return m_items.at(index);
}

} // namespace platform
