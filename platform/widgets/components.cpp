#include "components.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <QObject>
#include <unordered_map>

// Qt's table of hooks for tools that follow objects (debuggers, inspectors): exported by QtCore,
// declared only in its private headers. Layout since Qt 5.4: version, size, Qt version, then the
// functions called when an object is created and destroyed.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

enum HookIndex : std::size_t
{
    HookDataSize = 1,
    AddQObject = 3,
    RemoveQObject = 4,
};

using ObjectHook = void (*)(QObject *);

// Every object gets a number as it is created: QObject keeps the order of siblings only.
class CreationOrder
{
public:
    static CreationOrder &instance()
    {
        // Never destroyed: objects may still be deleted after static destruction.
        static auto *order = new CreationOrder;
        return *order;
    }

    // Whether the hooks could be set; without them no object has a number.
    [[nodiscard]] bool install()
    {
        if (qtHookData[HookDataSize] <= RemoveQObject)
            return false;
        m_previousAdd = reinterpret_cast<ObjectHook>(qtHookData[AddQObject]);
        m_previousRemove = reinterpret_cast<ObjectHook>(qtHookData[RemoveQObject]);
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
        return true;
    }

    // The object's number; 0 for an object created before the hooks were set.
    [[nodiscard]] std::uint64_t number(const QObject *object)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_numbers.find(object);
        return found == m_numbers.end() ? 0 : found->second;
    }

private:
    static void added(QObject *object)
    {
        CreationOrder &order = instance();
        {
            const std::lock_guard lock(order.m_mutex);
            order.m_numbers[object] = ++order.m_last;
        }
        if (order.m_previousAdd)
            order.m_previousAdd(object);
    }

    static void removed(QObject *object)
    {
        CreationOrder &order = instance();
        {
            const std::lock_guard lock(order.m_mutex);
            order.m_numbers.erase(object);
        }
        if (order.m_previousRemove)
            order.m_previousRemove(object);
    }

    std::mutex m_mutex;
    std::unordered_map<const QObject *, std::uint64_t> m_numbers;
    std::uint64_t m_last = 0;
    ObjectHook m_previousAdd = nullptr;
    ObjectHook m_previousRemove = nullptr;
};

// Set before main(), so before any object of the program exists.
const bool g_hooksSet = CreationOrder::instance().install();

void appendDescendants(const QObject *parent, QList<QObject *> &components)
{
    for (QObject *child : parent->children()) {
        components.append(child);
        appendDescendants(child, components);
    }
}

} // namespace

QList<QObject *> ownedComponents(const QObject *form)
{
    QList<QObject *> components;
    appendDescendants(form, components);
    // Depth first, each before its children, is the order where no numbers are known.
    if (g_hooksSet) {
        CreationOrder &order = CreationOrder::instance();
        std::stable_sort(components.begin(), components.end(), [&order](const QObject *a, const QObject *b) {
            return order.number(a) < order.number(b);
        });
    }
    return components;
}
