#include "core/translation.h"

#include "core/database.h"

#include <QHash>
#include <QPointer>

#include <vector>

namespace kestrova {

namespace {

struct CatalogueRow {
    const char* key;
    const char* en;
    const char* th;
};

// Every key exists in both languages; texts are used exactly as written here.
const CatalogueRow CATALOGUE[] = {
    {"nav_sales", "🛒  Sales", "🛒  การขาย"},
    {"nav_inventory", "📦  Inventory", "📦  คลังสินค้า"},
    {"nav_reports", "📊  Reports", "📊  รายงาน"},
    {"nav_settings", "⚙️  Settings", "⚙️  ตั้งค่า"},
    {"btn_save", "💾  Save", "💾  บันทึก"},
    {"btn_cancel", "Cancel", "ยกเลิก"},
    {"btn_ok", "OK", "ตกลง"},
    {"btn_delete", "Delete", "ลบ"},
    {"btn_edit", "Edit", "แก้ไข"},
    {"btn_stock", "Stock", "สต็อก"},
    {"btn_view", "View", "ดูรายละเอียด"},
    {"msg_success", "Success", "สำเร็จ"},
    {"msg_saved", "Settings saved successfully.", "บันทึกตั้งค่าเรียบร้อยแล้ว"},
    {"msg_restart", "Settings saved. Please restart the application to apply language changes.", "บันทึกตั้งค่าแล้ว กรุณารีสตาร์ทโปรแกรมเพื่อใช้ภาษาที่เปลี่ยนใหม่"},
    {"msg_required", "Required field.", "จำเป็นต้องระบุข้อมูลนี้"},
    {"confirm_delete", "Are you sure you want to delete this?", "คุณแน่ใจหรือไม่ว่าต้องการลบรายการนี้?"},
    {"pos_search", "Search products...", "ค้นหาสินค้า..."},
    {"pos_cart", "Cart", "ตะกร้าสินค้า"},
    {"pos_total", "Total", "ยอดรวม"},
    {"pos_discount", "Discount", "ส่วนลด"},
    {"pos_tax", "VAT", "ภาษีมูลค่าเพิ่ม (VAT)"},
    {"pos_payable", "Payable Amount", "ยอดเงินสุทธิ"},
    {"pos_checkout", "Checkout", "ชำระเงิน"},
    {"pos_clear", "Clear", "เคลียร์ตะกร้า"},
    {"pos_col_item", "Item", "สินค้า"},
    {"pos_col_price", "Price", "ราคา"},
    {"pos_col_qty", "Qty", "จำนวน"},
    {"pos_col_total", "Total", "รวม"},
    {"pos_col_actions", "Actions", "ดำเนินการ"},
    {"pos_checkout_success", "Transaction Saved!", "บันทึกรายการขายสำเร็จ!"},
    {"pay_title", "Checkout & Payment", "ชำระเงิน & การจ่ายเงิน"},
    {"pay_cash", "Cash", "เงินสด"},
    {"pay_promptpay", "PromptPay", "พร้อมเพย์ (QR)"},
    {"pay_received", "Amount Received:", "รับเงินมา:"},
    {"pay_change", "Change:", "เงินทอน:"},
    {"pay_gen_qr", "Generating PromptPay QR Code...", "กำลังสร้าง QR Code พร้อมเพย์..."},
    {"pay_qr_fail", "QR Code generation failed. Please check requirements.", "สร้าง QR Code ไม่สำเร็จ กรุณาตรวจสอบการเชื่อมต่อ"},
    {"inv_search", "Search products...", "ค้นหาสินค้า..."},
    {"inv_add_btn", "+ Add Product", "+ เพิ่มสินค้า"},
    {"inv_low_stock_btn", "⚠ Low Stock", "⚠ สินค้าใกล้หมด"},
    {"inv_col_barcode", "Barcode", "บาร์โค้ด"},
    {"inv_col_name", "Name", "ชื่อสินค้า"},
    {"inv_col_category", "Category", "หมวดหมู่"},
    {"inv_col_price", "Price", "ราคาขาย"},
    {"inv_col_cost", "Cost", "ทุนสินค้า"},
    {"inv_col_stock", "Stock", "สต็อก"},
    {"inv_col_min_stock", "Min Stock", "ขั้นต่ำ"},
    {"inv_col_actions", "Actions", "ดำเนินการ"},
    {"inv_title_add", "Add Product", "เพิ่มสินค้า"},
    {"inv_title_edit", "Edit Product", "แก้ไขสินค้า"},
    {"inv_adjust_stock_title", "Adjust Stock", "ปรับปรุงสต็อก"},
    {"inv_adjust_stock_msg", "Add/remove stock for:\n{name}\n(use negative to reduce)", "เพิ่ม/ลด สต็อกสินค้าสำหรับ:\n{name}\n(ใส่ค่าลบเพื่อลด)"},
    {"rep_from", "From:", "จากวันที่:"},
    {"rep_to", "To:", "ถึงวันที่:"},
    {"rep_refresh", "🔄 Refresh", "🔄 รีเฟรช"},
    {"rep_tab_pl", "📊 Profit & Loss (กำไร - ขาดทุน)", "📊 กำไร - ขาดทุน (P&L)"},
    {"rep_tab_expenses", "💸 Manage Expenses (บันทึกรายจ่าย)", "💸 บันทึกรายจ่ายร้าน"},
    {"rep_card_revenue", "🪙 Sales Revenue (รายรับ)", "🪙 ยอดขายสะสม"},
    {"rep_card_cogs", "📦 Cost of Goods (ต้นทุนสินค้า)", "📦 ต้นทุนสินค้าสะสม"},
    {"rep_card_gross", "📈 Gross Profit (กำไรขั้นต้น)", "📈 กำไรขั้นต้น"},
    {"rep_card_shop_expenses", "📉 Shop Expenses (รายจ่ายร้าน)", "📉 รายจ่ายของร้าน"},
    {"rep_card_net_profit", "📊 Net Profit (กำไรสุทธิ)", "📊 กำไรสุทธิ"},
    {"rep_card_transactions", "🧾 Transactions (บิล)", "🧾 บิลทั้งหมด"},
    {"rep_sales_history", "Sales Transaction History", "ประวัติการทำรายการขาย"},
    {"rep_add_expense_box", "Add Shop Expense (บันทึกรายจ่าย)", "บันทึกรายจ่ายเพิ่มเติม"},
    {"rep_form_date", "Date:", "วันที่:"},
    {"rep_form_category", "Category:", "หมวดหมู่:"},
    {"rep_form_amount", "Amount:", "จำนวนเงิน:"},
    {"rep_form_note", "Note:", "หมายเหตุ:"},
    {"rep_btn_save_expense", "➕ Save Expense", "➕ บันทึกรายจ่าย"},
    {"rep_recorded_expenses", "Recorded Shop Expenses (รายการรายจ่าย)", "รายการรายจ่ายร้านทั้งหมด"},
    {"exp_cat_utilities", "Utilities (ค่าน้ำ-ค่าไฟ)", "Utilities (ค่าน้ำ-ค่าไฟ)"},
    {"exp_cat_rent", "Rent (ค่าเช่าสถานที่)", "Rent (ค่าเช่าสถานที่)"},
    {"exp_cat_salary", "Salary (เงินเดือนพนักงาน)", "Salary (เงินเดือนพนักงาน)"},
    {"exp_cat_inventory", "Inventory (ซื้อสินค้า/เข้าร้าน)", "Inventory (ซื้อสินค้า/เข้าร้าน)"},
    {"exp_cat_marketing", "Marketing (ค่าโฆษณา)", "Marketing (ค่าโฆษณา)"},
    {"exp_cat_others", "Others (รายจ่ายอื่น ๆ)", "Others (รายจ่ายอื่น ๆ)"},
    {"set_title", "Settings", "ตั้งค่าระบบ"},
    {"set_store_info", "Store Information", "ข้อมูลร้านค้า"},
    {"set_store_name", "Store Name:", "ชื่อร้าน:"},
    {"set_address", "Address:", "ที่อยู่:"},
    {"set_phone", "Phone:", "เบอร์โทรศัพท์:"},
    {"set_receipt_footer", "Receipt Footer:", "ข้อความท้ายใบเสร็จ:"},
    {"set_payment", "Payment", "ช่องทางชำระเงิน"},
    {"set_promptpay_id", "PromptPay ID:", "หมายเลขพร้อมเพย์:"},
    {"set_enable_vat", "Enable VAT", "เปิดใช้งานภาษี (VAT)"},
    {"set_vat_rate", "VAT Rate:", "อัตราภาษี:"},
    {"set_inventory", "Inventory", "การจัดการคลัง"},
    {"set_low_stock", "Low Stock Alert:", "แจ้งเตือนสต็อกต่ำกว่า:"},
    {"set_lang", "Language (ภาษา):", "ภาษา (Language):"},
    {"set_save_btn", "💾  Save Settings", "💾  บันทึกข้อมูลตั้งค่า"},
    {"set_units", " units", " ชิ้น/หน่วย"},
};

using Table = QHash<QString, QString>;

const QHash<QString, Table>& TRANSLATIONS()
{
    static const QHash<QString, Table> tables = [] {
        QHash<QString, Table> built;
        for (const CatalogueRow& row : CATALOGUE) {
            built[QStringLiteral("en")].insert(QString::fromUtf8(row.key), QString::fromUtf8(row.en));
            built[QStringLiteral("th")].insert(QString::fromUtf8(row.key), QString::fromUtf8(row.th));
        }
        return built;
    }();
    return tables;
}

struct Listener {
    QPointer<QObject> owner;
    const QObject* identity;
    QString operation;
    std::function<void()> call;
};

std::optional<QString> _CURRENT_LANG;
std::vector<Listener> _listeners;

void _notify()
{
    // A copy: a listener registered during this notification is called from the next change on.
    const std::vector<Listener> snapshot = _listeners;
    for (const Listener& listener : snapshot) {
        if (listener.owner.isNull())
            continue;
        try {
            listener.call();
        } catch (...) {
            // A screen that fails to relabel keeps its old texts; the others still follow.
        }
    }
}

} // namespace

const QString* catalogue_text(const QString& lang, const QString& key)
{
    const auto table = TRANSLATIONS().constFind(lang);
    if (table == TRANSLATIONS().constEnd())
        return nullptr;
    const auto text = table->constFind(key);
    return text == table->constEnd() ? nullptr : &*text;
}

int catalogue_size(const QString& lang)
{
    const auto table = TRANSLATIONS().constFind(lang);
    return table == TRANSLATIONS().constEnd() ? 0 : int(table->size());
}

QString get_lang()
{
    if (!_CURRENT_LANG) {
        try {
            _CURRENT_LANG = get_setting(QStringLiteral("language"), QStringLiteral("th"));
        } catch (...) {
            // An unreadable store must not keep the window from showing: Thai it is.
            _CURRENT_LANG = QStringLiteral("th");
        }
    }
    return *_CURRENT_LANG;
}

void set_lang(const QString& lang)
{
    _CURRENT_LANG = lang;
    set_setting(QStringLiteral("language"), lang);
    _notify();
}

QString t(const QString& key)
{
    if (const QString* text = catalogue_text(get_lang(), key))
        return *text;
    if (const QString* english = catalogue_text(QStringLiteral("en"), key))
        return *english;
    return key;
}

void register_listener(QObject* owner, const QString& operation, std::function<void()> listener)
{
    std::erase_if(_listeners, [](const Listener& existing) { return existing.owner.isNull(); });
    for (const Listener& existing : _listeners) {
        if (!existing.owner.isNull() && existing.identity == owner && existing.operation == operation)
            return;
    }
    _listeners.push_back(Listener{QPointer<QObject>(owner), owner, operation, std::move(listener)});
}

bool stored_language_is_english()
{
    return get_setting(QStringLiteral("language"), QStringLiteral("th")) == QLatin1String("en");
}

QString inline_text(const QString& english, const QString& thai)
{
    return stored_language_is_english() ? english : thai;
}

void reset_translation_state()
{
    _CURRENT_LANG.reset();
    _listeners.clear();
}

} // namespace kestrova
