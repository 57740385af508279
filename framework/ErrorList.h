#pragma once
// The error list as a plain model: what a run of checks found, errors ("NAPAKA: "), warnings
// ("OPOZORILO: ") and plain lines in the order they came, and the two marks from which the code
// that ran the checks decides whether to refuse, to ask or to show. The window TFRM022Napake
// shows one; code that needs no window (the delivery writers) reports into any.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kqz {

class ErrorList {
public:
    // Removes every line and both marks.
    void Pocisti();
    // Each ignores an empty text (no line, no mark).
    void DodajNapako(const QString &text);
    void DodajOpozorilo(const QString &text);
    void DodajVrstico(const QString &text);

    // A check that a field's exit runs, whose findings may wait in the list for the save: its
    // lines replace those of its last run under the same name, and the save runs it again
    // (PonoviPreverbe), so what the save shows is found in the values being saved.
    void Preveri(const QString &name, const std::function<void()> &check);
    // Runs again, in the order they first ran, the checks of Preveri that ran since the list was
    // last shown or cleared: each one's old lines go, its new ones come. Then they are forgotten.
    void PonoviPreverbe();

    bool hasErrors() const { return ImaNapake; }
    bool hasWarnings() const { return ImaOpozorila; }
    // The lines as they were added, each with its prefix.
    const QStringList &Vrstice() const { return m_lines; }

    // At least one error (warning) was added since the last clearing. A caller that reported
    // through other means may set them itself.
    bool ImaNapake = false;
    bool ImaOpozorila = false;

protected:
    // Changes with every clearing, so that a view can tell its lines are gone.
    quint64 generation() const { return m_generation; }

private:
    void dodaj(const QString &line);
    void odstrani(const QString &name);
    void pozeni(const QString &name, const std::function<void()> &check);

    QStringList m_lines;
    QStringList m_names;   // by line: the check of Preveri that added it, empty for any other
    QString m_running;     // the check of Preveri running now
    QList<std::pair<QString, std::function<void()>>> m_checks;
    quint64 m_generation = 0;
};

} // namespace kqz
