#ifndef VERDALO_TESTS_FORMCONTROL_H
#define VERDALO_TESTS_FORMCONTROL_H

#include <QWidget>

namespace Verdalo {
namespace Testing {

// A control of a form by its object name; a missing one ends the test run
// at once, since every check after it would be meaningless.
template <typename T>
T* control(QWidget& form, const char* name)
{
    T* found = form.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace Testing
} // namespace Verdalo

#endif
