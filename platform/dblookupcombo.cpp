#include "dblookupcombo.h"

#include "dbwidgetsinternal.h"

#include "guard.h"
#include "lookupmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QWheelEvent>

namespace kqz {

namespace {
// The drop-down list stands below the combo and shows a few rows, as on Windows; the menu-like
// popup of some styles measures every entry first, which a long list read on demand cannot do.
class DropDownListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *dropDownListStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new DropDownListStyle;
        style->setParent(qApp);
    }
    return style;
}

// Typing in the list (open or closed) finds the first entry that begins with what was typed
// since the last pause, through the model, not by reading every entry.
class LookupListView : public QListView {
public:
    using QListView::QListView;
    void keyboardSearch(const QString &search) override
    {
        auto *model = qobject_cast<LookupModel *>(this->model());
        if (!model) {
            QListView::keyboardSearch(search);
            return;
        }
        const bool continues = m_typed.isValid() && !m_typed.hasExpired(QApplication::keyboardInputInterval());
        m_typed.start();
        m_input = continues ? m_input + search : search;
        if (m_input.isEmpty())
            return;
        int row = -1;
        guarded(this, [&] { row = model->findText(m_input); });
        if (row >= 0)
            setCurrentIndex(model->index(row));
    }
    // A search goes on while keys follow each other within the keyboard interval; a blank
    // then belongs to the name typed.
    bool searching() const { return m_typed.isValid() && !m_typed.hasExpired(QApplication::keyboardInputInterval()); }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Space && searching() && qobject_cast<LookupModel *>(model())) {
            keyboardSearch(QStringLiteral(" "));
            return;
        }
        QListView::keyPressEvent(e);
    }

private:
    QElapsedTimer m_typed;
    QString m_input;
};
} // namespace

DBLookupCombo::DBLookupCombo(QWidget *parent)
    : QComboBox(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              m_key = f ? f->value() : QVariant();
              showKey();
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setValue(m_key);
          })
{
    setEditable(false);
    // The drop-down list is made when it is first needed (ensureList): a window holds several
    // lookups, and some fifty windows are built at start.
    // the width comes from the layout, not from measuring every entry
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    setIconSize(QSize(0, 0));
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (m_filling || i < 0 || !m_model)
            return;
        bool taken = false;
        guarded(this, [this, i, &taken] {
            const QVariant key = m_model->keyAt(i);
            if (!key.isNull())
                taken = setKeyValue(key);
        });
        if (!taken)
            showKey(); // the entry the user moved to is not what the field holds
    });
}

DBLookupCombo::~DBLookupCombo()
{
    // the combo lets go of a model that other combos may still show
    disconnect(m_resetConnection);
    setModel(new QStandardItemModel(this));
}

void DBLookupCombo::setList(DataSet *list, const QString &keyField, const QString &listFields)
{
    disconnect(m_listConnection);
    m_list = list;
    m_keyField = keyField;
    m_listFields = listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (list)
        m_listConnection = connect(list, &DataSet::resultChanged, this, [this] { guarded(this, [this] { reloadList(); }); });
    useModel(nullptr);
    reloadList();
}

bool DBLookupCombo::isReadOnly() const { return m_readOnly || (m_link.dataSet() && !m_link.changeable()); }

void DBLookupCombo::useModel(std::shared_ptr<LookupModel> model)
{
    if (model == m_model)
        return;
    disconnect(m_resetConnection);
    const bool filling = m_filling;
    m_filling = true;
    if (model)
        setModel(model.get());
    else
        setModel(new QStandardItemModel(this));
    m_filling = filling;
    m_model = std::move(model);
    if (m_model)
        m_resetConnection = connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] { showKey(); });
}

void DBLookupCombo::reloadList()
{
    if (m_filling)
        return;
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    if (!m_list || (!m_list->active() && !m_onDemand)) {
        // a closed list shows no rows, however it is read
        useModel(nullptr);
    } else {
        auto model = LookupModel::forList(*m_list, m_keyField, m_listFields);
        // a list read by SQL shows its rows while its dataset is open, or once its window has
        // chosen to read it on demand
        const bool same = model == m_model;
        useModel(std::move(model));
        if (same || m_model->paged())
            m_model->refresh();
    }
    m_filling = false;
    showKey();
}

void DBLookupCombo::reopenList()
{
    if (!m_list)
        return;
    if (listReadOnDemand()) {
        m_onDemand = true;
        reloadList();
        return;
    }
    if (m_list->active())
        m_list->close();
    m_list->open();
}

bool DBLookupCombo::listReadOnDemand() const { return m_list && LookupModel::pageable(*m_list, m_keyField, m_listFields); }

void DBLookupCombo::showKey()
{
    const bool filling = m_filling;
    m_filling = true;
    int found = -1;
    if (m_model && !m_key.isNull())
        guarded(this, [this, &found] { found = m_model->rowOfKey(m_key); });
    setCurrentIndex(found);
    m_filling = filling;
}

bool DBLookupCombo::setKeyValue(const QVariant &key)
{
    if (m_link.dataSet()) {
        if (m_readOnly || !m_link.beginChange()) {
            showKey();
            return false;
        }
        m_key = key;
        m_link.markDirty();
        m_link.storeNow();
    } else {
        if (m_readOnly) {
            showKey();
            return false;
        }
        m_key = key;
    }
    showKey();
    emit keyChanged();
    return true;
}

void DBLookupCombo::ensureList()
{
    if (m_listMade)
        return;
    m_listMade = true;
    // the list before the style: a style change makes the combo's own list otherwise
    auto *list = new LookupListView(this);
    list->setUniformItemSizes(true);
    setView(list);
    setStyle(dropDownListStyle());
}

void DBLookupCombo::showPopup()
{
    if (isReadOnly())
        return;
    ensureList();
    QComboBox::showPopup();
    if (m_dropDownWidth > 0 && view())
        view()->setMinimumWidth(m_dropDownWidth);
}

void DBLookupCombo::keyPressEvent(QKeyEvent *e)
{
    if (isReadOnly()) {
        // moving the focus on and closing the window still work; choosing does not
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            QComboBox::keyPressEvent(e);
            break;
        default:
            e->accept();
        }
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        guarded(this, [this] { setKeyValue(QVariant()); });
        return;
    }
    // Typed text searches the entries (a blank too, within a name being typed) and chooses
    // the entry found, as choosing it in the list does.
    const QString text = e->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    LookupListView *list = nullptr;
    if (printable) {
        ensureList();
        list = dynamic_cast<LookupListView *>(view());
    }
    if (list && m_model && printable && (e->key() != Qt::Key_Space || list->searching())) {
        list->setCurrentIndex(model()->index(currentIndex(), 0));
        const int before = list->currentIndex().row();
        list->keyboardSearch(text);
        const int after = list->currentIndex().row();
        if (after >= 0 && after != before) {
            setCurrentIndex(after);
            emit activated(after);
        }
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBLookupCombo::wheelEvent(QWheelEvent *e)
{
    if (isReadOnly()) {
        e->accept();
        return;
    }
    QComboBox::wheelEvent(e);
}

void DBLookupCombo::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    if (leavesForReal(e))
        emit exited();
}

} // namespace kqz
