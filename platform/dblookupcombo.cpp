#include "dbwidgets.h"

#include "codepage.h"
#include "guard.h"
#include "lookupmodel.h"
#include "numbers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QValidator>
#include <QWheelEvent>

namespace kqz {

namespace {
bool leavesForReal(const QFocusEvent *e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

bool editing(const DataSet *ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}
} // namespace

// ---------------------------------------------------------------------------------------------

FieldLink::FieldLink(QWidget *control, std::function<void()> load, std::function<void()> store)
    : QObject(control), m_control(control), m_load(std::move(load)), m_store(std::move(store))
{
}

FieldLink::~FieldLink()
{
    if (m_ds)
        m_ds->removeControl(this);
}

void FieldLink::bind(DataSet *ds, const QString &field)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_ds)
        m_ds->removeControl(this);
    m_ds = ds;
    m_field = field;
    if (!ds)
        return;
    // the dataset walks its controls itself when it posts (handOver)
    ds->addControl(this);
    m_connections << connect(ds, &DataSet::dataChanged, this, [this](Field *f) {
        if (!f || f->FieldName.compare(m_field, Qt::CaseInsensitive) == 0)
            guarded(m_control, [this] { loadNow(); });
    });
    m_connections << connect(ds, &DataSet::stateChanged, this, [this] {
        if (m_ds && !m_ds->active())
            guarded(m_control, [this] { loadNow(); });
    });
    loadNow();
}

void FieldLink::handOver()
{
    if (m_dirty)
        storeNow();
}

Field *FieldLink::field() const { return m_ds && m_ds->active() ? m_ds->findField(m_field) : nullptr; }

bool FieldLink::changeable() const
{
    if (!m_ds || !m_ds->active() || m_ds->kind() == DataSet::Kind::Query)
        return false;
    Field *f = field();
    return f && !f->ReadOnly;
}

bool FieldLink::beginChange()
{
    if (m_loading || !changeable())
        return false;
    if (m_ds->state() == DataSetState::Browse)
        m_ds->edit();
    return editing(m_ds);
}

void FieldLink::markDirty()
{
    m_dirty = true;
    if (m_ds)
        m_ds->notifyControlChange();
}

void FieldLink::storeNow()
{
    if (!m_dirty || !field())
        return;
    if (!editing(m_ds) && !beginChange())
        return;
    m_store();
    m_dirty = false;
}

bool FieldLink::takeChoice()
{
    if (!beginChange()) {
        loadNow();
        return false;
    }
    markDirty();
    storeNow();
    return true;
}

void FieldLink::loadNow()
{
    m_loading = true;
    m_load();
    m_dirty = false;
    m_loading = false;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Letters with separate marks are composed as they come in, then the text is fitted to the
// edit's size (codepage.h): a field checks and keeps the text the user sees.
class ComposingValidator : public QValidator {
public:
    explicit ComposingValidator(DBEdit *edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &pos) const override
    {
        composeAndFit(input, pos, m_edit->maxLength());
        return Acceptable;
    }

private:
    DBEdit *m_edit;
};
} // namespace

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              if (f && f->DataType == FieldType::String && f->Size > 0)
                  setMaxLength(f->Size);
              setText(!f ? QString() : (hasFocus() ? f->editText() : f->asString()));
              setAlignment(f ? (f->Alignment | Qt::AlignVCenter) : Qt::AlignLeft | Qt::AlignVCenter);
              QLineEdit::setReadOnly(m_readOnly || (m_link.dataSet() && !m_link.changeable()));
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setAsString(text());
          })
{
    // Every text the edit takes (typed, pasted, dropped, set) passes here before it is shown.
    setValidator(new ComposingValidator(this));
    // every change the user makes (typed, pasted, dropped, undone), and nothing else
    connect(this, &QLineEdit::textEdited, this, [this] { guarded(this, [this] { userEdited(); }); });
}

void DBEdit::userEdited()
{
    if (m_link.loading() || !m_link.dataSet())
        return;
    const QString typed = text();
    const int cursor = cursorPosition();
    if (!m_link.beginChange()) {
        // the field takes nothing: show what it holds
        m_link.loadNow();
        return;
    }
    // starting the edit may have read the row anew; the user's text stays
    if (text() != typed) {
        setText(typed);
        setCursorPosition(cursor);
    }
    m_link.markDirty();
}

void DBEdit::setMaxLength(int length)
{
    m_maxLength = length;
    if (text().size() > length)
        setText(text());   // cut by the validator
}

void DBEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    QLineEdit::setReadOnly(on || (m_link.dataSet() && !m_link.changeable()));
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!m_link.dirty())
        if (Field *f = m_link.field())
            setText(f->editText());
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!leavesForReal(e) || m_inExit)
        return;
    m_inExit = true;
    const bool stored = guarded(this, [this] { m_link.storeNow(); });
    if (stored) {
        if (Field *f = m_link.field())
            setText(f->asString());
        emit exited();
    }
    m_inExit = false;
}

// ---------------------------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              setCurrentIndex(f && !f->isNull() ? findText(f->value().toString()) : -1);
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setValue(currentIndex() >= 0 ? QVariant(currentText()) : QVariant());
          })
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] {
        guarded(this, [this] { m_link.takeChoice(); });
    });
}

void DBComboBox::setItems(const QStringList &items)
{
    clear();
    addItems(items);
    m_link.loadNow();
}

void DBComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        emit exited();
}

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              setChecked(f && !f->isNull() && f->value().toString() == ValueChecked.toString());
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setValue(isChecked() ? ValueChecked : ValueUnchecked);
          })
{
    connect(this, &QCheckBox::clicked, this, [this] {
        guarded(this, [this] { m_link.takeChoice(); });
    });
}

// ---------------------------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(QWidget *parent)
    : QGroupBox(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              int idx = -1;
              if (f && !f->isNull())
                  for (int i = 0; i < m_values.size(); ++i)
                      if (m_values[i].toString() == f->value().toString())
                          idx = i;
              setItemIndex(idx);
          },
          [this] {
              if (Field *f = m_link.field()) {
                  const int i = itemIndex();
                  f->setValue(i >= 0 ? m_values[i] : QVariant());
              }
          }),
      m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) {
        bool taken = false;
        guarded(this, [this, &taken] { taken = !m_link.dataSet() || m_link.takeChoice(); });
        if (taken)
            emit changed();
    });
}

void DBRadioGroup::setItems(const QStringList &captions, const QVariantList &values)
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_values = values;
    for (int i = 0; i < captions.size(); ++i) {
        auto *rb = new QRadioButton(captions[i], this);
        layout()->addWidget(rb);
        m_group->addButton(rb, i);
    }
    m_link.loadNow();
}

int DBRadioGroup::itemIndex() const { return m_group->checkedId(); }

void DBRadioGroup::setItemIndex(int i)
{
    if (i < 0) {
        m_group->setExclusive(false);
        for (QAbstractButton *b : m_group->buttons())
            b->setChecked(false);
        m_group->setExclusive(true);
    } else if (QAbstractButton *b = m_group->button(i)) {
        b->setChecked(true);
    }
}

// ---------------------------------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget *parent)
    : QDateEdit(parent),
      m_link(
          this,
          [this] {
              Field *f = m_link.field();
              setValue(f ? f->asDate() : QDate());
              QDateEdit::setReadOnly(m_readOnly || (m_link.dataSet() && !m_link.changeable()));
          },
          [this] {
              if (Field *f = m_link.field())
                  f->setValue(value().isValid() ? QVariant(value()) : QVariant());
          })
{
    setDisplayFormat(QStringLiteral("d.M.yyyy"));
    setCalendarPopup(true);
    setSpecialValueText(QStringLiteral(" "));
    setRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    setValue(QDate());
    // only the user's changes count; showing a value or a range changes nothing
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (m_showing || m_link.loading())
            return;
        bool changed = false;
        guarded(this, [this, &changed] { changed = !m_link.dataSet() || userChanged(); });
        if (changed)
            emit picked();
    });
}

bool DBDateEdit::userChanged()
{
    const QDate picked = value();
    if (!m_link.beginChange()) {
        m_link.loadNow();
        return false;
    }
    if (value() != picked) // starting the edit read the row anew; the user's date stays
        setValue(picked);
    m_link.markDirty();
    return true;
}

void DBDateEdit::setRange(const QDate &min, const QDate &max)
{
    const QDate keep = value();
    m_min = min;
    m_max = max;
    setValue(keep);
}

QDate DBDateEdit::value() const
{
    const QDate d = date();
    return d == minimumDate() ? QDate() : d;
}

void DBDateEdit::setValue(const QDate &d)
{
    // the range reaches out to a held date beyond it, so the date is shown as it is; the day
    // before the lowest date stands for "no date"
    // without an earliest date the picker reaches back as far as the control goes
    QDate low = m_min.isValid() ? m_min : QDate(1752, 9, 15), high = m_max.isValid() ? m_max : QDate(9999, 12, 31);
    if (d.isValid()) {
        low = std::min(low, d);
        high = std::max(high, d);
    }
    m_showing = true;
    QDateEdit::setDateRange(low.addDays(-1), high);
    setDate(d.isValid() ? d : minimumDate());
    m_showing = false;
}

void DBDateEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    QDateEdit::setReadOnly(on || (m_link.dataSet() && !m_link.changeable()));
}

void DBDateEdit::focusOutEvent(QFocusEvent *e)
{
    QDateEdit::focusOutEvent(e);
    if (!leavesForReal(e))
        return;
    if (guarded(this, [this] { m_link.storeNow(); }))
        emit exited();
}

void DBDateEdit::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Delete || (e->key() == Qt::Key_Backspace && value().isValid() && lineEdit()->selectedText() == text())) {
        bool cleared = false;
        guarded(this, [this, &cleared] {
            if (isReadOnly() || (m_link.dataSet() && !m_link.beginChange()))
                return;
            setValue(QDate());
            if (m_link.dataSet())
                m_link.markDirty();
            cleared = true;
        });
        if (cleared)
            emit picked();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------

DataSetModel::DataSetModel(DataSet *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    reset();
    connect(ds, &DataSet::rowsChanged, this, [this] {
        guarded(this, [this] {
            if (m_ds && m_ds->fetchedCount() != m_rows)
                reset();
        });
    });
    connect(ds, &DataSet::stateChanged, this, [this] {
        guarded(this, [this] {
            if (m_ds && !m_ds->active())
                reset();
        });
    });
    connect(ds, &DataSet::dataChanged, this, [this](Field *f) {
        guarded(this, [this, f] {
            if (m_ds && m_ds->recNo() >= 0 && m_ds->recNo() < m_rows)
                emit dataChanged(index(m_ds->recNo(), 0), index(m_ds->recNo(), std::max(0, int(m_columns.size()) - 1)));
            if (!f && m_ds && m_ds->fetchedCount() != m_rows)
                reset();
        });
    });
}

void DataSetModel::reset()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    if (m_ds && m_ds->active()) {
        for (const auto &f : m_ds->fields())
            if (f->Visible)
                m_columns << f->index();
        m_rows = m_ds->fetchedCount();
    }
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int DataSetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

Field *DataSetModel::fieldAt(int column) const
{
    if (!m_ds || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_ds->fields()[size_t(m_columns[column])].get();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    Field *f = fieldAt(index.column());
    if (!f || !m_ds)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(f->Alignment | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    return f->textOf(m_ds->valueAt(index.row(), f->index()));
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        if (Field *f = fieldAt(section))
            return f->displayName();
    return QAbstractTableModel::headerData(section, o, role);
}

bool DataSetModel::columnsCurrent() const
{
    if (!m_ds || !m_ds->active())
        return m_columns.isEmpty();
    QList<int> visible;
    for (const auto &f : m_ds->fields())
        if (f->Visible)
            visible << f->index();
    return visible == m_columns;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_ds && m_ds->canFetchMore(); }

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_ds)
        return;
    const int before = m_rows;
    {
        const QSignalBlocker block(m_ds.data());
        guarded(m_ds.data(), [this] { m_ds->fetchMore(256); });
    }
    const int after = m_ds->fetchedCount();
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        m_rows = after;
        endInsertRows();
    }
}

// ---------------------------------------------------------------------------------------------

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->hide();
}

void DBGrid::setDataSet(DataSet *ds)
{
    m_ds = ds;
    delete m_model;
    m_model = new DataSetModel(ds, this);
    setModel(m_model);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (m_syncing || !m_ds || !cur.isValid())
            return;
        guarded(this, [this, cur] { m_ds->moveTo(cur.row()); });
    });
    connect(ds, &DataSet::dataChanged, this, [this](Field *f) {
        if (!f)
            guarded(this, [this] { followDataSet(); });
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        guarded(this, [this] {
            reloadColumns();
            followDataSet();
        });
    });
    reloadColumns();
    followDataSet();
}

void DBGrid::reloadColumns()
{
    if (!m_model)
        return;
    // Fields shown or hidden after the rows were read: the model takes its columns anew (its
    // reset comes back here).
    if (!m_model->columnsCurrent()) {
        m_model->reset();
        return;
    }
    if (m_model->columnCount() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    // As wide as the field's values are meant to be, and never narrower than its header.
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (Field *f = m_model->fieldAt(c))
            setColumnWidth(c, std::max(std::max(f->DisplayWidth, int(f->displayName().size())) * charWidth + 8,
                                       horizontalHeader()->sectionSizeHint(c)));
}

void DBGrid::followDataSet()
{
    if (!m_ds || !m_model || m_syncing)
        return;
    m_syncing = true;
    const int row = m_ds->recNo();
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

} // namespace kqz
