#include "ui/settings/scale_settings_section.h"

#include "core/money.h"
#include "core/shop_settings.h"
#include "core/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace kestrova {

namespace {

QSpinBox* digits_box(const char* name, int low, int high, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    return box;
}

// The digits of the example's value without its point: 1.234 kg, or ฿12.34, to as many
// decimals as the layout has, within its digits.
QString example_value_digits(const ScaleLayout& layout)
{
    const int whole_digits = layout.value == ScaleValue::Weight ? 1 : 2;
    return QStringLiteral("1234")
        .left(whole_digits + layout.decimals)
        .right(layout.value_digits)
        .rightJustified(layout.value_digits, QLatin1Char('0'));
}

} // namespace

ScaleSettingsSection::ScaleSettingsSection(QWidget* parent)
    : SettingsSection(parent)
{
    setObjectName(QStringLiteral("scale_box"));
    auto* form = new QFormLayout(this);

    auto* prefixes = new QWidget(this);
    prefixes->setObjectName(QStringLiteral("scale_prefixes"));
    auto* grid = new QGridLayout(prefixes);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList allowed = ScaleLayout::allowed_prefixes();
    for (int i = 0; i < allowed.size(); ++i) {
        auto* box = new QCheckBox(allowed[i], prefixes);
        box->setObjectName(QStringLiteral("scale_prefix_") + allowed[i]);
        // 02 on a row of its own, 20 to 29 in two rows of five.
        grid->addWidget(box, i == 0 ? 0 : 1 + (i - 1) / 5, i == 0 ? 0 : (i - 1) % 5);
        connect(box, &QCheckBox::toggled, this, &ScaleSettingsSection::_show_example);
        _prefixes[allowed[i]] = box;
    }
    _item_digits = digits_box("scale_item_digits", 1, 9, this);
    _value_kind = new QComboBox(this);
    _value_kind->setObjectName(QStringLiteral("scale_value_kind"));
    _value_kind->addItems({QString(), QString()});
    _value_digits = digits_box("scale_value_digits", 1, 9, this);
    _decimals = digits_box("scale_decimals", 0, 3, this);
    _value_check = new QCheckBox(this);
    _value_check->setObjectName(QStringLiteral("scale_value_check"));
    _example = new QLabel(this);
    _example->setObjectName(QStringLiteral("scale_example"));
    _example->setWordWrap(true);
    _example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _note = new QLabel(this);
    _note->setObjectName(QStringLiteral("scale_note"));
    _note->setWordWrap(true);
    _note->setStyleSheet(QStringLiteral("QLabel { color: #7f8c8d; }"));

    for (QWidget* field :
         std::initializer_list<QWidget*>{prefixes, _item_digits, _value_kind, _value_digits, _decimals}) {
        auto* label = new QLabel(this);
        form->addRow(label, field);
        _labels.push_back(label);
    }
    form->addRow(QString(), _value_check);
    auto* example_label = new QLabel(this);
    form->addRow(example_label, _example);
    _labels.push_back(example_label);
    form->addRow(QString(), _note);
    _weight_shown = new QComboBox(this);
    _weight_shown->setObjectName(QStringLiteral("scale_weight_shown"));
    _weight_shown->addItems({QString(), QString()});
    auto* shown_label = new QLabel(this);
    form->addRow(shown_label, _weight_shown);
    _labels.push_back(shown_label);

    for (QSpinBox* box : {_item_digits, _value_digits, _decimals})
        connect(box, &QSpinBox::valueChanged, this, &ScaleSettingsSection::_show_example);
    connect(_value_kind, &QComboBox::currentIndexChanged, this, &ScaleSettingsSection::_show_example);
    connect(_value_check, &QCheckBox::toggled, this, &ScaleSettingsSection::_show_example);
    load_settings(ShopSettings::defaults());
    retranslate();
}

QString ScaleSettingsSection::title() const
{
    return t(QStringLiteral("scale_box"));
}

void ScaleSettingsSection::load_settings(const ShopSettings& settings)
{
    const ScaleLayout& layout = settings.scale_layout;
    for (const auto& [prefix, box] : _prefixes)
        box->setChecked(layout.prefixes.count(prefix) > 0);
    _item_digits->setValue(layout.item_digits);
    _value_kind->setCurrentIndex(layout.value == ScaleValue::Weight ? 0 : 1);
    _value_digits->setValue(layout.value_digits);
    _decimals->setValue(layout.decimals);
    _value_check->setChecked(layout.value_check);
    _weight_shown->setCurrentIndex(settings.weight_shown == WeightShown::Grams ? 1 : 0);
    _show_example();
}

ScaleLayout ScaleSettingsSection::_layout() const
{
    ScaleLayout layout;
    for (const auto& [prefix, box] : _prefixes) {
        if (box->isChecked())
            layout.prefixes.insert(prefix);
    }
    layout.item_digits = _item_digits->value();
    layout.value = _value_kind->currentIndex() == 1 ? ScaleValue::Price : ScaleValue::Weight;
    layout.value_digits = _value_digits->value();
    layout.decimals = _decimals->value();
    layout.value_check = _value_check->isChecked();
    return layout;
}

QList<SettingsProblem> ScaleSettingsSection::problems(const ShopSettings& to_save) const
{
    const QStringList faults = to_save.scale_layout.faults();
    if (faults.isEmpty())
        return {};
    QStringList lines{t(QStringLiteral("scale_faults"))};
    for (const QString& key : faults)
        lines << QStringLiteral("• ") + t(key);
    QWidget* field = _item_digits;
    if (faults.contains(QStringLiteral("scale_fault_check")))
        field = _value_check;
    else if (faults == QStringList{QStringLiteral("scale_fault_decimals")})
        field = _decimals;
    return {{lines.join(QLatin1Char('\n')), field}};
}

void ScaleSettingsSection::save_settings(ShopSettings& settings) const
{
    settings.scale_layout = _layout();
    settings.weight_shown = _weight_shown->currentIndex() == 1 ? WeightShown::Grams : WeightShown::Kilograms;
}

void ScaleSettingsSection::saved()
{
    // The screens show weights the new way from their next paint.
    set_weight_shown(_weight_shown->currentIndex() == 1 ? WeightShown::Grams : WeightShown::Kilograms);
}

void ScaleSettingsSection::_show_example()
{
    // The example of a layout with no prefix ticked uses 20, so the owner still sees what the
    // digits chosen would read.
    ScaleLayout layout = _layout();
    const bool in_use = layout.in_use();
    const QString prefix = in_use ? *layout.prefixes.begin() : QStringLiteral("20");
    layout.prefixes.insert(prefix);
    const QStringList faults = layout.faults();
    QString text;
    if (!faults.isEmpty()) {
        QStringList lines;
        for (const QString& key : faults)
            lines << t(key);
        text = lines.join(QLatin1Char('\n'));
    } else {
        const QString code = make_scale_barcode(layout, prefix, QStringLiteral("123456789").left(layout.item_digits),
                                                example_value_digits(layout));
        const std::optional<ScaleReading> reading = decode_scale_barcode(code, layout);
        const QString value = reading->weight
            ? t(QStringLiteral("scale_kg"), {{"weight", reading->weight->kilograms_text().chopped(3)}})
            : baht(*reading->price);
        text = t(QStringLiteral("scale_example"), {{"code", code}, {"item", reading->item_code}, {"value", value}});
        if (!in_use)
            text += QLatin1Char('\n') + t(QStringLiteral("scale_not_in_use"));
    }
    _example->setText(text);
    _example->setStyleSheet(faults.isEmpty() ? QString() : QStringLiteral("QLabel { color: #c0392b; }"));
}

void ScaleSettingsSection::retranslate()
{
    setTitle(title());
    const char* labels[] = {"scale_prefixes",     "scale_item_digits", "scale_value_kind",
                            "scale_value_digits", "scale_decimals",    "scale_example_label", "scale_weight_shown"};
    for (int i = 0; i < _labels.size(); ++i)
        _labels[i]->setText(t(QString::fromLatin1(labels[i])));
    _value_kind->setItemText(0, t(QStringLiteral("scale_value_weight")));
    _value_kind->setItemText(1, t(QStringLiteral("scale_value_price")));
    _value_check->setText(t(QStringLiteral("scale_value_check")));
    _note->setText(t(QStringLiteral("scale_note")));
    _weight_shown->setItemText(0, t(QStringLiteral("scale_shown_kg")));
    _weight_shown->setItemText(1, t(QStringLiteral("scale_shown_g")));
    _show_example();
}

} // namespace kestrova
