#include "core/store/schema.h"

#include "core/shop_settings.h"
#include "core/store/sql_database.h"

#include <functional>
#include <vector>

namespace kestrova {

namespace {

struct Migration {
    int version;
    std::function<void(SqlDatabase&)> apply;
};

// Version 1: the six tables of the shop. Stores made before versions were kept hold
// some or all of them already; those are left as they are.
void create_base_tables(SqlDatabase& db)
{
    const char* const tables[] = {
        R"(CREATE TABLE IF NOT EXISTS products (
            id {id},
            barcode TEXT UNIQUE,
            name TEXT NOT NULL,
            price {real} NOT NULL DEFAULT 0,
            cost {real} DEFAULT 0,
            stock {integer} DEFAULT 0,
            min_stock {integer} DEFAULT 5,
            category TEXT DEFAULT 'General',
            image_path TEXT,
            active {integer} DEFAULT 1,
            created_at TEXT DEFAULT ({now})
        ))",
        R"(CREATE TABLE IF NOT EXISTS transactions (
            id {id},
            date TEXT DEFAULT ({now}),
            subtotal {real} NOT NULL DEFAULT 0,
            discount {real} DEFAULT 0,
            tax {real} DEFAULT 0,
            total {real} NOT NULL DEFAULT 0,
            payment_type TEXT NOT NULL DEFAULT 'cash',
            received {real} DEFAULT 0,
            change_given {real} DEFAULT 0,
            note TEXT
        ))",
        R"(CREATE TABLE IF NOT EXISTS transaction_items (
            id {id},
            transaction_id {integer} NOT NULL REFERENCES transactions(id),
            product_id {integer} NOT NULL REFERENCES products(id),
            quantity {integer} NOT NULL DEFAULT 1,
            unit_price {real} NOT NULL,
            subtotal {real} NOT NULL
        ))",
        R"(CREATE TABLE IF NOT EXISTS stock_logs (
            id {id},
            product_id {integer} NOT NULL REFERENCES products(id),
            change {integer} NOT NULL,
            reason TEXT,
            note TEXT,
            date TEXT DEFAULT ({now})
        ))",
        R"(CREATE TABLE IF NOT EXISTS settings (
            key TEXT PRIMARY KEY,
            value TEXT
        ))",
        R"(CREATE TABLE IF NOT EXISTS expenses (
            id {id},
            date TEXT DEFAULT ({now}),
            category TEXT NOT NULL,
            amount {real} NOT NULL,
            note TEXT
        ))",
    };
    for (const char* table : tables)
        db.execute(db.dialect().sql(QString::fromUtf8(table)));
}

// Version 2: reading a range of days, or one sale's lines, no longer scans every row
// the shop ever stored.
void index_dates_and_lines(SqlDatabase& db)
{
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS transactions_by_date ON transactions (date)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS expenses_by_date ON expenses (date)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS lines_by_sale ON transaction_items (transaction_id)"));
}

// Version 3: books that history does not rewrite. A sale line keeps the unit cost of its
// product when it was sold, and a sale the VAT rate its amounts were worked at, as the
// settings held it; rows stored before keep NULL there, and are read with today's cost
// and VAT setting. A refund is a document of its own, numbered apart, that points at its
// sale and never changes it: its kind is "void" when it took back the whole sale at once
// (nothing of it refunded before), "refund" otherwise; units_left is what of the sale is
// still not refunded after it. Each refund line points at the sale line it takes back.
void keep_books(SqlDatabase& db)
{
    const SqlDialect& dialect = db.dialect();
    db.execute(dialect.sql(QStringLiteral("ALTER TABLE transaction_items ADD COLUMN unit_cost {real}")));
    db.execute(QStringLiteral("ALTER TABLE transactions ADD COLUMN tax_rate TEXT"));
    // The sum of its lines' costs, kept with the sale as its total is.
    db.execute(dialect.sql(QStringLiteral("ALTER TABLE transactions ADD COLUMN cost {real}")));
    const char* const statements[] = {
        R"(CREATE TABLE refunds (
            id {id},
            transaction_id {integer} NOT NULL REFERENCES transactions(id),
            date TEXT NOT NULL DEFAULT ({now}),
            kind TEXT NOT NULL,
            subtotal {real} NOT NULL,
            discount {real} NOT NULL DEFAULT 0,
            tax {real} NOT NULL DEFAULT 0,
            total {real} NOT NULL,
            method TEXT NOT NULL,
            reason TEXT NOT NULL,
            units_left {integer} NOT NULL,
            note TEXT
        ))",
        R"(CREATE TABLE refund_items (
            id {id},
            refund_id {integer} NOT NULL REFERENCES refunds(id),
            transaction_item_id {integer} NOT NULL REFERENCES transaction_items(id),
            product_id {integer} NOT NULL REFERENCES products(id),
            quantity {integer} NOT NULL,
            unit_price {real} NOT NULL,
            subtotal {real} NOT NULL,
            amount {real} NOT NULL,
            unit_cost {real}
        ))",
        // A sale's lines with all that its cost of goods needs, so that the books read a
        // sale's cost from the index alone; it serves every look-up by sale, so it takes
        // the place of the plain index of version 2.
        "CREATE INDEX line_costs_by_sale ON transaction_items (transaction_id, quantity, unit_cost, product_id)",
        "DROP INDEX IF EXISTS lines_by_sale",
        // The lines stored before costs were kept, which the books count: none in a new store.
        "CREATE INDEX lines_without_cost ON transaction_items (transaction_id) WHERE unit_cost IS NULL",
        "CREATE INDEX refunds_by_date ON refunds (date)",
        "CREATE INDEX refunds_by_sale ON refunds (transaction_id)",
        "CREATE INDEX refund_lines_by_refund ON refund_items (refund_id)",
        "CREATE INDEX refund_lines_by_sale_line ON refund_items (transaction_item_id)",
    };
    for (const char* statement : statements)
        db.execute(dialect.sql(QString::fromUtf8(statement)));
}

// Version 4: the figures the books read, in indexes that hold them. A sale's figures beside
// its date, so that a year of books is read in date order from the index alone; a line's
// beside its sale, so that the products of a year are added up without the lines' rows.
// The second serves every look-up of lines by sale, so it takes the place of the index of
// line costs by sale of version 3.
void index_books_figures(SqlDatabase& db)
{
    const char* const statements[] = {
        "CREATE INDEX sales_figures_by_date ON transactions (date, payment_type, total, tax, cost, subtotal)",
        "CREATE INDEX line_figures_by_sale ON transaction_items (transaction_id, product_id, quantity, subtotal, unit_cost)",
        "DROP INDEX IF EXISTS line_costs_by_sale",
    };
    for (const char* statement : statements)
        db.execute(QString::fromUtf8(statement));
}

// Version 5: abbreviated tax invoices. A sale that is one carries its number, given in the
// sale's own unit from the series' counter, so a sale that is not stored takes no number
// and the numbers run without gaps; two tills take them one after the other (the counter's
// row is locked until the sale ends).
void number_tax_invoices(SqlDatabase& db)
{
    const SqlDialect& dialect = db.dialect();
    db.execute(dialect.sql(QStringLiteral(
        "CREATE TABLE document_numbers (series TEXT PRIMARY KEY, last_number {integer} NOT NULL DEFAULT 0)")));
    db.execute(QStringLiteral("INSERT INTO document_numbers (series, last_number) VALUES ('tax_invoice', 0)"));
    db.execute(dialect.sql(QStringLiteral("ALTER TABLE transactions ADD COLUMN invoice_no {integer}")));
    db.execute(QStringLiteral("CREATE UNIQUE INDEX sales_by_invoice ON transactions (invoice_no)"));
}

// No program that writes to the store, this one included, can change or delete a row of
// `table` once it is there: the engine itself refuses, with `message`.
void refuse_changes(SqlDatabase& db, const QString& table, const QString& message)
{
    if (db.dialect().name == QLatin1String("PostgreSQL")) {
        db.execute(QStringLiteral("CREATE FUNCTION %1_refuse_change() RETURNS trigger LANGUAGE plpgsql AS"
                                  " 'BEGIN RAISE EXCEPTION ''%2''; END'")
                       .arg(table, message));
        db.execute(QStringLiteral("CREATE TRIGGER %1_append_only BEFORE UPDATE OR DELETE ON %1"
                                  " FOR EACH ROW EXECUTE FUNCTION %1_refuse_change()")
                       .arg(table));
        return;
    }
    for (const char* change : {"UPDATE", "DELETE"}) {
        db.execute(QStringLiteral("CREATE TRIGGER %1_no_%2 BEFORE %3 ON %1 BEGIN SELECT RAISE(ABORT, '%4'); END")
                       .arg(table, QString::fromLatin1(change).toLower(), QString::fromLatin1(change), message));
    }
}

// Version 6: who may do what. Users with a role and the slow salted hash of their PIN
// (never the PIN); the hash of the owner's one-time recovery code; a record of sensitive
// actions that is only ever added to; and the user who made each sale and refund (NULL
// for older rows and while PINs are off).
void know_users(SqlDatabase& db)
{
    const SqlDialect& dialect = db.dialect();
    const char* const statements[] = {
        R"(CREATE TABLE users (
            id {id},
            name TEXT NOT NULL,
            role TEXT NOT NULL CHECK (role IN ('owner', 'cashier')),
            pin_hash TEXT NOT NULL,
            failed_count {integer} NOT NULL DEFAULT 0,
            locked_until TEXT,
            active {integer} NOT NULL DEFAULT 1,
            created_at TEXT NOT NULL DEFAULT ({now})
        ))",
        R"(CREATE TABLE recovery_codes (
            id {id},
            code_hash TEXT NOT NULL,
            created_at TEXT NOT NULL DEFAULT ({now}),
            used_at TEXT
        ))",
        R"(CREATE TABLE audit_log (
            id {id},
            at TEXT NOT NULL DEFAULT ({now}),
            user_id {integer} REFERENCES users(id),
            user_name TEXT,
            action TEXT NOT NULL,
            detail TEXT,
            approved_by_id {integer} REFERENCES users(id),
            approved_by_name TEXT
        ))",
        "CREATE INDEX audit_by_time ON audit_log (at)",
        "ALTER TABLE transactions ADD COLUMN user_id {integer} REFERENCES users(id)",
        "ALTER TABLE refunds ADD COLUMN user_id {integer} REFERENCES users(id)",
    };
    for (const char* statement : statements)
        db.execute(dialect.sql(QString::fromUtf8(statement)));

    // The record cannot be changed by any program that writes to the store, this one included.
    refuse_changes(db, QStringLiteral("audit_log"), QStringLiteral("The audit log cannot be changed"));
}

// Version 7: several tills on one store. Each sale and refund names the till that made it;
// rows stored before keep NULL there (they came from the one till the shop had).
void record_tills(SqlDatabase& db)
{
    db.execute(QStringLiteral("ALTER TABLE transactions ADD COLUMN till TEXT"));
    db.execute(QStringLiteral("ALTER TABLE refunds ADD COLUMN till TEXT"));
}

// Version 8: full tax invoices, made out to a buyer on request for a stored sale: one per
// sale, numbered in a series of their own from the same kind of locked counter, and never
// changed once issued.
void issue_full_tax_invoices(SqlDatabase& db)
{
    const SqlDialect& dialect = db.dialect();
    db.execute(QStringLiteral("INSERT INTO document_numbers (series, last_number) VALUES ('full_tax_invoice', 0)"));
    db.execute(dialect.sql(QStringLiteral(R"(CREATE TABLE full_tax_invoices (
            id {id},
            invoice_no {integer} NOT NULL UNIQUE,
            transaction_id {integer} NOT NULL UNIQUE REFERENCES transactions(id),
            buyer_name TEXT NOT NULL,
            buyer_address TEXT NOT NULL,
            buyer_tax_id TEXT NOT NULL DEFAULT '',
            buyer_branch TEXT NOT NULL DEFAULT '',
            issued_at TEXT NOT NULL,
            issued_by TEXT NOT NULL DEFAULT '',
            till TEXT
        ))")));
    refuse_changes(db, QStringLiteral("full_tax_invoices"), QStringLiteral("An issued tax invoice cannot be changed"));
}

// Version 9: shifts. A shift is one till's and one cashier's (no user while PINs are off),
// from the opening float to the blind count; at most one is open per till. Cash put in or
// taken out during a shift is a movement of its own. Each sale and refund keeps the shift
// that was open on its till when it was stored (NULL for older rows and when none was).
// Closing freezes the shift's figures in its row with the next Z report number, taken in
// the closing unit from the counter as tax invoice numbers are: a close that is not stored
// takes no number. A closed shift and every cash movement can never be changed or deleted.
void keep_shifts(SqlDatabase& db)
{
    const SqlDialect& dialect = db.dialect();
    const char* const statements[] = {
        R"(CREATE TABLE shifts (
            id {id},
            till TEXT NOT NULL,
            user_id {integer} REFERENCES users(id),
            user_name TEXT,
            opened_at TEXT NOT NULL DEFAULT ({now}),
            opening_float {real} NOT NULL,
            closed_at TEXT,
            closed_by_id {integer} REFERENCES users(id),
            closed_by_name TEXT,
            approved_by_name TEXT,
            z_number {integer},
            sales_count {integer},
            sales_total {real},
            sales_tax {real},
            cash_sales {real},
            promptpay_sales {real},
            refunds_count {integer},
            refunds_total {real},
            refunds_tax {real},
            cash_refunds {real},
            promptpay_refunds {real},
            cash_in {real},
            cash_out {real},
            expected_cash {real},
            counted_cash {real},
            count_detail TEXT
        ))",
        "CREATE UNIQUE INDEX shifts_by_z_number ON shifts (z_number)",
        "CREATE UNIQUE INDEX open_shift_by_till ON shifts (till) WHERE closed_at IS NULL",
        R"(CREATE TABLE cash_movements (
            id {id},
            shift_id {integer} NOT NULL REFERENCES shifts(id),
            at TEXT NOT NULL DEFAULT ({now}),
            direction TEXT NOT NULL CHECK (direction IN ('in', 'out')),
            amount {real} NOT NULL CHECK (amount > 0),
            reason TEXT NOT NULL,
            user_id {integer} REFERENCES users(id),
            user_name TEXT
        ))",
        "CREATE INDEX cash_movements_by_shift ON cash_movements (shift_id)",
        "ALTER TABLE transactions ADD COLUMN shift_id {integer} REFERENCES shifts(id)",
        "ALTER TABLE refunds ADD COLUMN shift_id {integer} REFERENCES shifts(id)",
        "CREATE INDEX sales_by_shift ON transactions (shift_id)",
        "CREATE INDEX refunds_by_shift ON refunds (shift_id)",
        "INSERT INTO document_numbers (series, last_number) VALUES ('z_report', 0)",
    };
    for (const char* statement : statements)
        db.execute(dialect.sql(QString::fromUtf8(statement)));

    // A Z report, once made, is what was reported: no program that writes to the store,
    // this one included, can change a closed shift, delete a shift or touch a cash movement.
    if (dialect.name == QLatin1String("PostgreSQL")) {
        db.execute(QStringLiteral("CREATE FUNCTION shifts_refuse_change() RETURNS trigger LANGUAGE plpgsql AS"
                                  " 'BEGIN IF TG_OP = ''DELETE'' OR OLD.closed_at IS NOT NULL THEN"
                                  " RAISE EXCEPTION ''A closed shift cannot be changed''; END IF; RETURN NEW; END'"));
        db.execute(QStringLiteral("CREATE TRIGGER shifts_keep_closed BEFORE UPDATE OR DELETE ON shifts"
                                  " FOR EACH ROW EXECUTE FUNCTION shifts_refuse_change()"));
    } else {
        db.execute(QStringLiteral("CREATE TRIGGER shifts_closed_no_update BEFORE UPDATE ON shifts"
                                  " WHEN OLD.closed_at IS NOT NULL"
                                  " BEGIN SELECT RAISE(ABORT, 'A closed shift cannot be changed'); END"));
        db.execute(QStringLiteral("CREATE TRIGGER shifts_no_delete BEFORE DELETE ON shifts"
                                  " BEGIN SELECT RAISE(ABORT, 'A closed shift cannot be changed'); END"));
    }
    refuse_changes(db, QStringLiteral("cash_movements"), QStringLiteral("A cash movement cannot be changed"));
}

// Version 10: a sale is stored once under its cart's key, so that paying again after a
// connection lost while the sale committed cannot store it twice. Older sales have none.
void key_sales(SqlDatabase& db)
{
    db.execute(QStringLiteral("ALTER TABLE transactions ADD COLUMN sale_key TEXT"));
    db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_transactions_sale_key ON transactions(sale_key)"));
}

// Version 11: the sale's number in the index of its figures by date too. SQLite's indexes
// hold it anyway; PostgreSQL's do not, and a year of books then read every sale's row, for
// the number that looks up the cost of a sale stored before costs were kept.
void cover_sale_ids(SqlDatabase& db)
{
    db.execute(QStringLiteral("DROP INDEX IF EXISTS sales_figures_by_date"));
    db.execute(QStringLiteral(
        "CREATE INDEX sales_figures_by_date ON transactions (date, payment_type, total, tax, cost, subtotal, id)"));
}

// Version 12: every change is on the record, made at a till with or without PINs: the
// audit row names the till it was done at. Older rows keep NULL.
void record_audit_tills(SqlDatabase& db)
{
    db.execute(QStringLiteral("ALTER TABLE audit_log ADD COLUMN till TEXT"));
}

// Version 13: a product counts the writes of its own fields, so that an edit made from
// what was read before another till's change is refused instead of undoing it. Stock
// moves are no such write: they go through the ledger.
void version_products(SqlDatabase& db)
{
    db.execute(
        db.dialect().sql(QStringLiteral("ALTER TABLE products ADD COLUMN version {integer} NOT NULL DEFAULT 0")));
}

// Version 14: a recovery code resets the PIN of the owner it was made for, named with it.
// A code made before was shown to the first owner when PINs were set up, and each later
// one to whoever used the code before it: the first owner too, as long as only the code's
// holder used it.
void name_recovery_owners(SqlDatabase& db)
{
    db.execute(db.dialect().sql(
        QStringLiteral("ALTER TABLE recovery_codes ADD COLUMN owner_id {integer} REFERENCES users(id)")));
    db.execute(QStringLiteral("UPDATE recovery_codes SET owner_id = COALESCE("
                              " (SELECT a.user_id FROM audit_log a JOIN users u ON u.id = a.user_id"
                              "  WHERE a.action = 'owner_created' AND u.role = 'owner' ORDER BY a.id LIMIT 1),"
                              " (SELECT MIN(id) FROM users WHERE role = 'owner'))"));
}

// Version 15: on a server, a user's role, PIN or standing changes only together with its
// audit row, whoever writes to the store (a till's role with plain SQL included). Each
// audit row keeps the transaction it was written in, which no till may set; a check at
// commit, run as the tables' owner, refuses a transaction that changed a user without a
// row of its own. A store in a file has one program writing to it, which keeps the rule.
void record_user_changes(SqlDatabase& db)
{
    if (db.dialect().name != QLatin1String("PostgreSQL"))
        return;
    const char* const statements[] = {
        "ALTER TABLE audit_log ADD COLUMN tx BIGINT DEFAULT txid_current()",
        "CREATE INDEX audit_by_tx ON audit_log (tx)",
        R"(CREATE FUNCTION users_change_on_record() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
            BEGIN
                IF NOT EXISTS (SELECT 1 FROM audit_log WHERE tx = txid_current()) THEN
                    RAISE EXCEPTION 'A user''s role, PIN or standing is changed only with its audit row'
                        USING ERRCODE = 'integrity_constraint_violation';
                END IF;
                RETURN NULL;
            END $$)",
        R"(CREATE CONSTRAINT TRIGGER users_added_on_record AFTER INSERT ON users
            DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION users_change_on_record())",
        R"(CREATE CONSTRAINT TRIGGER users_changed_on_record AFTER UPDATE ON users
            DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
            WHEN (OLD.role IS DISTINCT FROM NEW.role OR OLD.pin_hash IS DISTINCT FROM NEW.pin_hash
                  OR OLD.active IS DISTINCT FROM NEW.active OR OLD.id IS DISTINCT FROM NEW.id)
            EXECUTE FUNCTION users_change_on_record())",
    };
    for (const char* statement : statements)
        db.execute(QString::fromUtf8(statement));
    // The function finds the tables of its own schema, whatever the search path of the
    // session that sets it off.
    db.execute(QStringLiteral("ALTER FUNCTION users_change_on_record() SET search_path FROM CURRENT"));
}

// Version 16: carts put aside at a till while the next customer pays, each with its
// lines as they were rung up (name and price of then). A held cart takes no stock: it is
// no sale until it is recalled and paid.
void hold_carts(SqlDatabase& db)
{
    const char* const statements[] = {
        R"(CREATE TABLE held_carts (
            id {id},
            till TEXT NOT NULL,
            held_at TEXT NOT NULL DEFAULT ({now}),
            note TEXT NOT NULL DEFAULT '',
            discount {real} NOT NULL DEFAULT 0,
            user_id {integer} REFERENCES users(id),
            user_name TEXT
        ))",
        "CREATE INDEX held_carts_by_till ON held_carts (till)",
        R"(CREATE TABLE held_cart_lines (
            id {id},
            held_cart_id {integer} NOT NULL REFERENCES held_carts(id) ON DELETE CASCADE,
            position {integer} NOT NULL,
            product_id {integer} NOT NULL REFERENCES products(id),
            barcode TEXT,
            name TEXT NOT NULL,
            price {real} NOT NULL,
            quantity {integer} NOT NULL CHECK (quantity > 0)
        ))",
        "CREATE INDEX held_cart_lines_by_cart ON held_cart_lines (held_cart_id)",
    };
    for (const char* statement : statements)
        db.execute(db.dialect().sql(QString::fromUtf8(statement)));
}

// Version 17: the transfer slips PromptPay sales were shown with. A reference pays for one
// sale in the whole store, whichever till scanned it: the unique index is what decides
// when two tills store the same slip at once.
void keep_payment_slips(SqlDatabase& db)
{
    const char* const statements[] = {
        R"(CREATE TABLE payment_slips (
            id {id},
            reference TEXT NOT NULL,
            bank_code TEXT NOT NULL,
            transaction_id {integer} NOT NULL REFERENCES transactions(id),
            till TEXT,
            scanned_at TEXT NOT NULL DEFAULT ({now})
        ))",
        "CREATE UNIQUE INDEX payment_slips_by_reference ON payment_slips (reference)",
        "CREATE INDEX payment_slips_by_sale ON payment_slips (transaction_id)",
    };
    for (const char* statement : statements)
        db.execute(db.dialect().sql(QString::fromUtf8(statement)));
}

// Version 18: sales paid in parts, and refunds handed back in parts. Only such sales and
// refunds have rows here (their way reads "split"); every other one is one part of its way
// and total, so years of sales need no rows added.
void keep_tenders(SqlDatabase& db)
{
    const char* const statements[] = {
        R"(CREATE TABLE sale_tenders (
            id {id},
            transaction_id {integer} NOT NULL REFERENCES transactions(id),
            position {integer} NOT NULL,
            method TEXT NOT NULL CHECK (method IN ('cash', 'promptpay')),
            amount {real} NOT NULL CHECK (amount > 0),
            received {real}
        ))",
        "CREATE INDEX sale_tenders_by_sale ON sale_tenders (transaction_id)",
        R"(CREATE TABLE refund_tenders (
            id {id},
            refund_id {integer} NOT NULL REFERENCES refunds(id),
            method TEXT NOT NULL CHECK (method IN ('cash', 'promptpay')),
            amount {real} NOT NULL CHECK (amount > 0)
        ))",
        "CREATE INDEX refund_tenders_by_refund ON refund_tenders (refund_id)",
    };
    for (const char* statement : statements)
        db.execute(db.dialect().sql(QString::fromUtf8(statement)));
}

// Version 19: goods taken back without a receipt, each return a numbered document of its
// own with its lines at the prices given back; like the refunds, never changed once stored.
void take_returns(SqlDatabase& db)
{
    const char* const statements[] = {
        R"(CREATE TABLE returns (
            id {id},
            number {integer} NOT NULL UNIQUE,
            date TEXT NOT NULL DEFAULT ({now}),
            user_id {integer} REFERENCES users(id),
            till TEXT,
            shift_id {integer} REFERENCES shifts(id),
            method TEXT NOT NULL CHECK (method IN ('cash', 'promptpay')),
            subtotal {real} NOT NULL,
            tax {real} NOT NULL DEFAULT 0,
            total {real} NOT NULL,
            tax_rate TEXT,
            reason TEXT NOT NULL CHECK (reason <> ''),
            note TEXT
        ))",
        "CREATE INDEX returns_by_date ON returns (date)",
        "CREATE INDEX returns_by_shift ON returns (shift_id)",
        R"(CREATE TABLE return_items (
            id {id},
            return_id {integer} NOT NULL REFERENCES returns(id),
            product_id {integer} NOT NULL REFERENCES products(id),
            quantity {integer} NOT NULL CHECK (quantity > 0),
            unit_price {real} NOT NULL CHECK (unit_price >= 0),
            subtotal {real} NOT NULL,
            unit_cost {real}
        ))",
        "CREATE INDEX return_items_by_return ON return_items (return_id)",
        "INSERT INTO document_numbers (series, last_number) VALUES ('return', 0)",
    };
    for (const char* statement : statements)
        db.execute(db.dialect().sql(QString::fromUtf8(statement)));
    refuse_changes(db, QStringLiteral("returns"), QStringLiteral("A stored return cannot be changed"));
    refuse_changes(db, QStringLiteral("return_items"), QStringLiteral("A stored return cannot be changed"));
}

// Version 20: products in name order, as the sales page's quick buttons and the search
// list them, read from the index's first entries instead of sorting the whole catalogue.
void index_product_names(SqlDatabase& db)
{
    db.execute(db.dialect().sql(QStringLiteral("CREATE INDEX products_by_name ON products (name{bytes})")));
}

// Version 22: goods sold by the pack. A pack is a product's other barcode, with its number
// of pieces and its own price. A sale line of packs keeps the pack, its pieces and its
// label as they were when it was sold, so that a pack changed or removed later changes no
// sale, refund or receipt; a line of pieces has none of them. A held line keeps its pack
// to come back as the same line. Only adds: every row stored before is a line of pieces.
void sell_packs(SqlDatabase& db)
{
    const char* const statements[] = {
        R"(CREATE TABLE product_packs (
            id {id},
            product_id {integer} NOT NULL REFERENCES products(id),
            barcode TEXT NOT NULL UNIQUE,
            pieces {integer} NOT NULL CHECK (pieces >= 2),
            price {real} NOT NULL CHECK (price >= 0),
            label TEXT NOT NULL DEFAULT ''
        ))",
        "CREATE INDEX product_packs_by_product ON product_packs (product_id)",
        "ALTER TABLE transaction_items ADD COLUMN pack_id {integer}",
        "ALTER TABLE transaction_items ADD COLUMN pack_pieces {integer} CHECK (pack_pieces >= 2)",
        "ALTER TABLE transaction_items ADD COLUMN pack_label TEXT",
        "ALTER TABLE held_cart_lines ADD COLUMN pack_id {integer}",
        "ALTER TABLE held_cart_lines ADD COLUMN pack_pieces {integer} CHECK (pack_pieces >= 2)",
        "ALTER TABLE held_cart_lines ADD COLUMN pack_label TEXT",
    };
    for (const char* statement : statements)
        db.execute(db.dialect().sql(QString::fromUtf8(statement)));
}

// Version 23: goods sold by weight. A product is sold by the piece or by the kilogram; the
// stock, the ledger and the lines of one sold by the kilogram count grams, so every stored
// figure stays whole and every figure stored before keeps its meaning (all pieces). A line
// says whether it was weighed, as the product's unit may change once its stock is gone. The
// scale's item code finds the product a label scale's barcode names.
void sell_by_weight(SqlDatabase& db)
{
    const char* const statements[] = {
        "ALTER TABLE products ADD COLUMN unit TEXT NOT NULL DEFAULT 'piece' CHECK (unit IN ('piece', 'kg'))",
        "ALTER TABLE products ADD COLUMN scale_code TEXT",
        "CREATE UNIQUE INDEX products_by_scale_code ON products (scale_code)",
        "ALTER TABLE transaction_items ADD COLUMN weighed {integer} NOT NULL DEFAULT 0",
        "ALTER TABLE held_cart_lines ADD COLUMN weighed {integer} NOT NULL DEFAULT 0",
        "ALTER TABLE held_cart_lines ADD COLUMN label_amount {real}",
        "ALTER TABLE return_items ADD COLUMN weighed {integer} NOT NULL DEFAULT 0",
    };
    for (const char* statement : statements)
        db.execute(db.dialect().sql(QString::fromUtf8(statement)));
}

// Version 24: credit notes. Money given back on a sale that has a full tax invoice is a
// credit note, numbered in a series of its own in the refund's own unit, with the figures
// it states kept as printed; it can never be changed or deleted.
void issue_credit_notes(SqlDatabase& db)
{
    const SqlDialect& dialect = db.dialect();
    db.execute(QStringLiteral("INSERT INTO document_numbers (series, last_number) VALUES ('credit_note', 0)"));
    db.execute(dialect.sql(QStringLiteral(R"(CREATE TABLE credit_notes (
            id {id},
            credit_note_no {integer} NOT NULL UNIQUE,
            refund_id {integer} NOT NULL UNIQUE REFERENCES refunds(id),
            invoice_no {integer} NOT NULL,
            transaction_id {integer} NOT NULL REFERENCES transactions(id),
            buyer_name TEXT NOT NULL,
            buyer_address TEXT NOT NULL,
            buyer_tax_id TEXT NOT NULL DEFAULT '',
            buyer_branch TEXT NOT NULL DEFAULT '',
            original_value {real} NOT NULL,
            correct_value {real} NOT NULL,
            difference {real} NOT NULL,
            vat {real} NOT NULL,
            reason TEXT NOT NULL,
            issued_at TEXT NOT NULL,
            issued_by TEXT NOT NULL DEFAULT '',
            till TEXT
        ))")));
    db.execute(QStringLiteral("CREATE INDEX credit_notes_by_sale ON credit_notes (transaction_id)"));
    refuse_changes(db, QStringLiteral("credit_notes"), QStringLiteral("An issued credit note cannot be changed"));
}

const std::vector<Migration>& migrations()
{
    static const std::vector<Migration> all = {
        {1, create_base_tables},  {2, index_dates_and_lines},   {3, keep_books},
        {4, index_books_figures}, {5, number_tax_invoices},     {6, know_users},
        {7, record_tills},        {8, issue_full_tax_invoices}, {9, keep_shifts},
        {10, key_sales},          {11, cover_sale_ids},         {12, record_audit_tills},
        {13, version_products},   {14, name_recovery_owners},   {15, record_user_changes},
        {16, hold_carts},         {17, keep_payment_slips},     {18, keep_tenders},
        {19, take_returns},       {20, index_product_names},    {22, sell_packs},
        {23, sell_by_weight},     {24, issue_credit_notes},
    };
    return all;
}

int current_version(SqlDatabase& db)
{
    db.execute(db.dialect().sql(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS schema_version (version {integer} PRIMARY KEY, applied_at TEXT DEFAULT ({now}))")));
    return int(db.scalar_int(QStringLiteral("SELECT MAX(version) FROM schema_version")).value_or(0));
}

void seed_settings(SqlDatabase& db)
{
    // Values already stored are never touched; only missing keys are added.
    for (const SettingRow& row : setting_rows()) {
        db.execute(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO NOTHING"),
                   {QString::fromLatin1(row.key), QString::fromUtf8(row.seeded_default)});
    }
}

} // namespace

int schema_version()
{
    return migrations().back().version;
}

std::vector<int> schema_versions()
{
    std::vector<int> versions;
    for (const Migration& migration : migrations())
        versions.push_back(migration.version);
    return versions;
}

void migrate(SqlDatabase& db, int up_to)
{
    UnitOfWork unit(db);
    migrate_within(db, up_to);
    unit.commit();
}

void migrate_within(SqlDatabase& db, int up_to)
{
    const int from = current_version(db);
    for (const Migration& migration : migrations()) {
        if (migration.version <= from || (up_to > 0 && migration.version > up_to))
            continue;
        migration.apply(db);
        db.execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"),
                   {std::int64_t(migration.version)});
    }
    seed_settings(db);
}

} // namespace kestrova
