// The listings' models keep the promises every view relies on (row counts, indexes,
// parents, the order of the change signals) through the changes the pages make to them:
// Qt's own model tester watches each one, and any broken promise fails the test.

#include "core/data/product_import.h"
#include "core/sale/cart.h"
#include "core/store/records.h"
#include "support/test_main.h"
#include "ui/catalogue/import_rows_model.h"
#include "ui/catalogue/inventory_model.h"
#include "ui/sales/cart_model.h"
#include "ui/sales/search_results_model.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace kestrova;

namespace {

ProductRow product(std::int64_t id, const QString& name, double price, std::int64_t stock)
{
    ProductRow row;
    row.id = id;
    row.barcode = QStringLiteral("88500%1").arg(id);
    row.name = name;
    row.price = price;
    row.cost = price / 2;
    row.stock = stock;
    row.min_stock = 5;
    row.category = QStringLiteral("Drinks");
    return row;
}

std::vector<ProductRow> products(int count)
{
    std::vector<ProductRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(product(i, QStringLiteral("Item %1").arg(i), 10.0 * i, i));
    return rows;
}

// Every cell of every row and column, in every role a view asks for.
int read_every_cell(const QAbstractItemModel& model)
{
    int shown = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::TextAlignmentRole),
                                   int(Qt::ForegroundRole), int(Qt::BackgroundRole), int(Qt::ToolTipRole)}) {
                if (model.data(model.index(r, c), role).isValid())
                    ++shown;
            }
        }
    }
    return shown;
}

// A listing grows, shrinks, empties and is retranslated as its page does it.
template <typename Model, typename Row>
void work_listing(Model& model, const std::vector<Row>& many, const std::vector<Row>& few, const QStringList& headers)
{
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.set_headers(headers);
    model.set_rows(many);
    QCOMPARE(model.rowCount(), int(many.size()));
    QVERIFY(read_every_cell(model) > 0);
    model.set_rows(few);
    QCOMPARE(model.rowCount(), int(few.size()));
    model.cells_changed();
    model.set_headers(headers);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), headers.front());
    model.set_rows({});
    QCOMPARE(model.rowCount(), 0);
    model.cells_changed();
    QVERIFY(!model.index(0, 0).isValid());
}

QStringList headers_of(int columns)
{
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << QStringLiteral("Column %1").arg(c);
    return headers;
}

} // namespace

class TestItemModels : public QObject {
    Q_OBJECT
private slots:
    void search_results();
    void inventory();
    void import_preview();
    void cart_through_a_sale();
};

void TestItemModels::search_results()
{
    SearchResultsModel model;
    work_listing(model, products(40), products(3), headers_of(SearchResultsModel::NB_COLUMNS));
}

void TestItemModels::inventory()
{
    std::vector<InventoryRow> many;
    for (const ProductRow& p : products(30))
        many.push_back({p, p.stock <= 5});
    for (const bool costs : {true, false}) {
        InventoryModel model;
        model.set_show_costs(costs);
        work_listing(model, many, std::vector<InventoryRow>(many.begin(), many.begin() + 2),
                     headers_of(InventoryModel::NB_COLUMNS));
    }
}

void TestItemModels::import_preview()
{
    std::vector<ImportRow> rows;
    for (int i = 0; i < 12; ++i) {
        ImportRow row;
        row.row = i + 2;
        row.fate = i % 3 == 0 ? ImportFate::Refused : (i % 3 == 1 ? ImportFate::Added : ImportFate::Updated);
        row.refusal = row.fate == ImportFate::Refused ? ImportRefusal::EmptyName : ImportRefusal::None;
        row.cells = {QStringLiteral("88500%1").arg(i), QString(), QStringLiteral("12")};
        row.product.barcode = row.cells.front();
        row.product.name = QStringLiteral("Item %1").arg(i);
        row.product.price = 12;
        rows.push_back(row);
    }
    ImportRowsModel model;
    work_listing(model, rows, std::vector<ImportRow>(rows.begin(), rows.begin() + 1),
                 headers_of(ImportRowsModel::NB_COLUMNS));
}

// The cart's lines come and go as a sale is rung up; the model follows each change.
void TestItemModels::cart_through_a_sale()
{
    Cart cart;
    CartModel model(cart);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.set_headers(headers_of(CartModel::NB_COLUMNS));
    for (const ProductRow& p : products(5)) {
        cart.add(p);
        model.reload();
    }
    cart.add(product(2, QStringLiteral("Item 2"), 20.0, 2));
    model.reload();
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(read_every_cell(model) > 0);

    QVERIFY(model.setData(model.index(0, CartModel::Quantity), 1, Qt::EditRole));
    cart.remove(4);
    model.reload();
    QCOMPARE(model.rowCount(), 4);
    cart.clear();
    model.reload();
    QCOMPARE(model.rowCount(), 0);

    // A held cart taken back in place of a cart of one line fewer: a row more, and every row
    // shows the held lines, not the ones they replace.
    cart.add(product(7, QStringLiteral("Rung up"), 7.0, 3));
    model.reload();
    CartLine tea;
    tea.product_id = 8;
    tea.name = QStringLiteral("Held tea");
    tea.price = 12.0;
    CartLine rice = tea;
    rice.product_id = 9;
    rice.name = QStringLiteral("Held rice");
    cart.restore({tea, rice}, 0.0);
    model.reload();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, CartModel::Item), Qt::DisplayRole).toString(), QStringLiteral("Held tea"));
    QCOMPARE(model.data(model.index(1, CartModel::Item), Qt::DisplayRole).toString(), QStringLiteral("Held rice"));
}

KESTROVA_TEST_MAIN(TestItemModels)
#include "test_item_models.moc"
