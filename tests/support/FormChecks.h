// The checks every editor window's form passes: places, bound addresses, properties, the
// warnings of its construction and its pictures.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class IMemAPI;
class QWidget;

namespace zt4r::test {

struct FormCheckOptions {
    // The plug-in's images.tsv: every picture a control names is listed there.
    QString imagesTsv;
    // Siblings the form places over one another on purpose (by object name).
    QList<QPair<QString, QString>> sharing;
    // Controls the form places past their parent's edge, which clips them.
    QStringList reachingOut;
    // Parents whose children are not checked for places (a regular expression over object
    // names), e.g. cells whose buttons reach past the cell by design.
    QString unplacedParents;
    // What "%1" in a named address stands for, one entry per channel kind the window serves;
    // an address must resolve for at least one of them.
    QStringList channels { QString() };
};

// Makes the window with make() (its setupUi and property pass), then tells every problem,
// each starting with the control's object name: siblings that overlap, a control outside its
// parent (unless it reaches out), a named address that resolves in model for none of the channels,
// a dynamic property the window does not know, a Qt warning logged while the window was made, a
// picture that images.tsv lacks or that no image source had. Empty when the form is sound. The
// window is deleted before the call returns unless keep is given, which then takes it.
QStringList formProblems(const std::function<QWidget*()>& make, IMemAPI& model,
    const FormCheckOptions& options, QWidget** keep = nullptr);

} // namespace zt4r::test
