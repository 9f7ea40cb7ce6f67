// One supplier NF-e of 100 and 990 items (the most an NF-e has) imported by the two ways a clerk has,
// on the demo database as `--init` leaves it, as the plug-in's tests drive them:
//   Formulario: the import form opened on the stored document (as the workspace opens it), the entry
//     date and category 2 typed, "Importar"; the invoice is saved and left open (no workspace, no close).
//   Lista: the workspace's "Importação XML" tab, "Localiza" and the row ticked (outside the clock),
//     then the timed click of "Gerar Nota Entrada": the authority's situation, the same form typed the
//     same way, the save, the close of the invoice, the editor on it and the list again.
//   Fechamento: what the close adds to the form: the invoice the form left open (imported outside the
//     clock) found in the workspace's list, "Altera", and the editor's "Fechar Nota".
// The document is the demo's NF-e 7401 of Boa Vista as another number with its two items repeated,
// each copy with a supplier code and a material of its own (copies of materials 14002 and 14003)
// (NFeDemoOutroNumero.h); the materials are made before any clock starts, and every run imports a
// number of its own, listed before its clock starts.
//
//   kavro_rotas_importacao_bench [--benchmark_filter=Lista/990]
//   KAVRO_TEST_DB=postgresql://...   adds the PostgreSQL runs
//   KAVRO_ROTAS_ITENS=2,100,990      other sizes (even, at most 990; default 100,990)
//
// Goals: the list's click within 1.5x the form on the same document, both linear in the items.
#include "FakeReclassificacao.h"
#include "NFeDemoOutroNumero.h"
#include "SimuladorEscolhido.h"
#include "TestDatabase.h"

#include "BancoDemoTeste.h"
#include "dbpackages/StoredPackages.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace kavro;

namespace {

constexpr int kPares = 495;                  // copies of each demo material: up to 990 items
constexpr int kPrimeiroMaterial = 8100000;   // the copies of 14002 from here, those of 14003 from + kPares
constexpr int kPrimeiroNumero = 810000;      // the documents' numbers
const char* const kMateriaisDemo[] = {"14002", "14003"};
const char* const kCodigosDemo[] = {"BV-RC40", "BV-SM25"};
// The material's rows the import and the close read, copied with the material's code.
const char* const kTabelasMaterial[] = {"KAVRO_MAT.MATERIAL", "KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO", "KAVRO_MAT.ESTOQUE"};

struct Banco {
    std::unique_ptr<test::TestDatabase> banco;
    test::NFeDemo demo;
    QString ufEmpresa;
    int proximoNumero = kPrimeiroNumero;
};
Banco bancos[2];

void executa(const db::Database& db, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valores = {})
{
    db::Query q(db);
    q.sql() << sql;
    for (const auto& [nome, valor] : valores)
        q.paramByName(nome).setValue(valor);
    q.execSql();
}

// Each demo material copied kPares times, the copy i of material m with the supplier's code "BV-RC40-i".
void copiaMateriais(const db::Database& db)
{
    for (int m = 0; m < 2; ++m) {
        const QString base = QLatin1String(kMateriaisDemo[m]);
        for (const char* tabela : kTabelasMaterial) {
            db::Query colunas(db);
            colunas.sql() << QStringLiteral("SELECT * FROM %1 WHERE CODIGO_MATERIAL = %2").arg(QLatin1String(tabela), base);
            colunas.open();
            QStringList lista = colunas.fieldNames(), origem;
            for (const QString& c : lista)
                origem << (c.compare(QLatin1String("CODIGO_MATERIAL"), Qt::CaseInsensitive) == 0 ? QStringLiteral(":M") : c);
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE CODIGO_MATERIAL = %4")
                                    .arg(QLatin1String(tabela), lista.join(QLatin1Char(',')), origem.join(QLatin1Char(',')), base);
            for (int i = 1; i <= kPares; ++i)
                executa(db, sql, {{"M", kPrimeiroMaterial + m * kPares + i}});
        }
        for (int i = 1; i <= kPares; ++i)
            executa(db,
                    QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
                                   " VALUES (:M, 101, :C)"),
                    {{"M", kPrimeiroMaterial + m * kPares + i}, {"C", QStringLiteral("%1-%2").arg(QLatin1String(kCodigosDemo[m])).arg(i)}});
    }
}

Banco& banco(db::Backend backend)
{
    Banco& b = bancos[backend == db::Backend::SQLite ? 0 : 1];
    if (!b.banco) {
        b.banco = std::make_unique<test::TestDatabase>(backend, test::Contents::Demo);
        const db::Database& db = b.banco->db();
        test::entraNoBancoDemo(db, 1);
        db::inTransaction(db, [&] { copiaMateriais(db); });
        if (backend == db::Backend::PostgreSQL)
            db.execNative(QStringLiteral("ANALYZE"));
        b.demo = test::nfeDemo7401(db);
        db::Query uf(db);
        uf.sql() << "SELECT UF FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1";
        uf.open();
        b.ufEmpresa = uf.field(0).asString();
    }
    db::Database::setAlias(QStringLiteral("Data_Base"), b.banco->db());
    return b;
}

// The demo's document as the next number of `itens` items, listed; answers it.
test::NFeDemo listaDocumento(Banco& b, int itens)
{
    const int numero = b.proximoNumero++;
    const test::NFeDemo d = test::nfeDemoComoNumero(b.demo, numero, itens, true);
    test::listaComoDemo(b.banco->db(), b.demo, d, numero, itens / 2);
    return d;
}

// The import form as the clerk fills it: the entry date typed digit by digit, category 2, "Importar".
int preencheImportacao(QDialog& d)
{
    auto& form = dynamic_cast<xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d);
    auto* data = form.findChild<QDateEdit*>(QStringLiteral("edt_Data"));
    data->setFocus();
    QTest::keyClicks(data, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    auto* categoria = form.findChild<QLineEdit*>(QStringLiteral("edt_CategoriaEntrada"));
    categoria->window()->activateWindow();
    QApplication::setActiveWindow(categoria->window());
    categoria->setFocus(Qt::TabFocusReason);
    categoria->selectAll();
    QTest::keyClicks(categoria, QStringLiteral("2"));
    QTest::keyClick(categoria, Qt::Key_Tab);
    form.B_Grava->click();
    return d.result();
}

// What the import left: "" when the invoice of the key has its items and the situation asked, else why not.
std::string conferencia(const db::Database& db, const QString& chave, int itens, const char* situacao, const ui::ScriptedDialogService& dialogos)
{
    db::Query q(db);
    q.sql() << "SELECT N.SITUACAO, N.TOTAL_PRODUTOS, (SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA I"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) ITENS FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.CHAVE_ACESSO_NFE = :C";
    q.paramByName("C").setAsString(chave);
    q.open();
    const QString visto = q.eof() ? QStringLiteral("no invoice")
                                  : QStringLiteral("%1, %2 items, products %3")
                                        .arg(q.field(0).asString())
                                        .arg(q.field(2).asInteger())
                                        .arg(q.field(1).asFloat());
    const QString esperado = QStringLiteral("%1, %2 items, products %3").arg(QLatin1String(situacao)).arg(itens).arg(650.0 * itens);
    if (visto == esperado)
        return {};
    return (QStringLiteral("expected ") + esperado + QStringLiteral(", found ") + visto + QStringLiteral(": ") + dialogos.texts().join(QStringLiteral(" | ")))
        .toStdString();
}

struct Ambiente {
    ui::ScopedScriptedDialogs dialogos;
    framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> importacao{xmlimport::criaImportacaoV3};
    framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Item_Novo> item{inbound::criaItemNota};
    framework::ScopedFormFactory<payables::ITitulo_Pagar> titulo{payables::criaTituloPagar};
    test::FakeReclassificacao webhook;
};

// The import form on the stored document, as the workspace opens it, filled and saved.
void importaPeloFormulario(const Banco& b, const test::NFeDemo& d)
{
    auto form = framework::FormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>::create(nullptr);
    form->CodigoEmpresa = 1;
    form->UfEmpresa = b.ufEmpresa;
    form->nChaveAcesso = d.chave;
    form->setXml(d.xml);
    form->ExecutaWS(QStringLiteral("NFE"));
    form->codigo_fornecedor = 101;
    form->nEspecie = QStringLiteral("NFE");
    form->ShowModal();
}

void respondeImportacao(ui::ScriptedDialogService& dialogos)
{
    dialogos.clear();
    dialogos.answer(ui::Button::No); // the supplier's open advances: none taken
    dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), preencheImportacao);
}

// The import form alone; no workspace is open, so the invoice is left open.
void formulario(benchmark::State& state, db::Backend backend, int itens)
{
    Banco& b = banco(backend);
    Ambiente ambiente;
    for (auto _ : state) {
        state.PauseTiming();
        const test::NFeDemo d = listaDocumento(b, itens);
        respondeImportacao(ambiente.dialogos);
        state.ResumeTiming();
        importaPeloFormulario(b, d);
        state.PauseTiming();
        const std::string falha = conferencia(b.banco->db(), d.chave, itens, "A", ambiente.dialogos);
        state.ResumeTiming();
        if (!falha.empty()) {
            state.SkipWithError(falha.c_str());
            break;
        }
    }
    state.counters["itens"] = itens;
}

// What the close adds to the form: the invoice the form left open (imported outside the clock) found
// in the workspace's list, "Altera", and the editor's "Fechar Nota".
void fechamento(benchmark::State& state, db::Backend backend, int itens)
{
    Banco& b = banco(backend);
    Ambiente ambiente;
    inbound::instalaEditorNotaEntrada();
    for (auto _ : state) {
        state.PauseTiming();
        const test::NFeDemo d = listaDocumento(b, itens);
        respondeImportacao(ambiente.dialogos);
        importaPeloFormulario(b, d);
        std::string falha = conferencia(b.banco->db(), d.chave, itens, "A", ambiente.dialogos);
        // the workspace opened after the import: with it open, the import closes the invoice itself
        framework::FormPtr<inbound::TF_Nota_Entrada_Novo> area = framework::makeOwnedForm<inbound::TF_Nota_Entrada_Novo>();
        inbound::TF_Nota_Entrada_Novo& f = *area;
        f.show();
        f.pgPrincipal->setCurrentWidget(f.tsNotasEntrada);
        f.btnLocaliza->click();
        if (falha.empty() && !f.Q_Nota_Entrada.locate(QStringLiteral("CHAVE_ACESSO_NFE"), d.chave))
            falha = "the invoice is not listed";
        if (!falha.empty()) {
            state.SkipWithError(falha.c_str());
            break;
        }
        ambiente.dialogos.clear();
        ambiente.dialogos.setDefaultAnswer(ui::Button::Yes);
        ambiente.dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [](QDialog& e) {
            dynamic_cast<inbound::TF_Nota_Entrada_Detalhe_Novo&>(e).b_conferir_nota->click();
            return 0;
        });
        state.ResumeTiming();
        f.B_AlteraClick(f.B_Altera);
        state.PauseTiming();
        falha = conferencia(b.banco->db(), d.chave, itens, "F", ambiente.dialogos);
        ambiente.dialogos.setDefaultAnswer(ui::Button::None);
        area.reset();
        state.ResumeTiming();
        if (!falha.empty()) {
            state.SkipWithError(falha.c_str());
            break;
        }
    }
    state.counters["itens"] = itens;
}

// The workspace's "Gerar Nota Entrada" on the ticked document: imported and closed.
void lista(benchmark::State& state, db::Backend backend, int itens)
{
    Banco& b = banco(backend);
    Ambiente ambiente;
    inbound::instalaEditorNotaEntrada();
    framework::FormPtr<inbound::TF_Nota_Entrada_Novo> area = framework::makeOwnedForm<inbound::TF_Nota_Entrada_Novo>();
    inbound::TF_Nota_Entrada_Novo& f = *area;
    f.show();
    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    for (auto _ : state) {
        state.PauseTiming();
        const QString chave = listaDocumento(b, itens).chave;
        f.btnLocaliza->click();
        if (!f.Q_ImportaXML.locate(QStringLiteral("chave"), chave)) {
            state.SkipWithError("the document is not listed");
            break;
        }
        QAbstractItemModel* modelo = f.grd_ImportacaoXml->model();
        modelo->setData(modelo->index(f.Q_ImportaXML.recNo() - 1, 0), Qt::Checked, Qt::CheckStateRole);
        respondeImportacao(ambiente.dialogos);
        ambiente.dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [](QDialog&) { return 0; });
        state.ResumeTiming();
        f.b_importa_nota->click();
        state.PauseTiming();
        std::string falha = conferencia(b.banco->db(), chave, itens, "F", ambiente.dialogos);
        if (!falha.empty())
            falha += " | " + f.redtResultado->toPlainText().toStdString();
        state.ResumeTiming();
        if (!falha.empty()) {
            state.SkipWithError(falha.c_str());
            break;
        }
    }
    state.counters["itens"] = itens;
    area.reset();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    dbpackages::registerStoredPackages();
    test::escolheSimulador();
    std::vector<std::pair<std::string, db::Backend>> backends{{"SQLite", db::Backend::SQLite}};
    if (test::postgresAvailable())
        backends.push_back({"PostgreSQL", db::Backend::PostgreSQL});
    std::vector<int> tamanhos;
    for (const QString& t : qEnvironmentVariable("KAVRO_ROTAS_ITENS", QStringLiteral("100,990")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int v = t.trimmed().toInt(); v >= 2 && v <= 2 * kPares && v % 2 == 0)
            tamanhos.push_back(v);
    for (const auto& [nome, backend] : backends)
        for (const int itens : tamanhos) {
            const std::string sufixo = "/" + std::to_string(itens) + "/" + nome;
            benchmark::RegisterBenchmark(("RotasImportacao/Formulario" + sufixo).c_str(), formulario, backend, itens)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(itens < 500 ? 3 : 1);
            benchmark::RegisterBenchmark(("RotasImportacao/Fechamento" + sufixo).c_str(), fechamento, backend, itens)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(itens < 500 ? 3 : 1);
            benchmark::RegisterBenchmark(("RotasImportacao/Lista" + sufixo).c_str(), lista, backend, itens)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(itens < 500 ? 3 : 1);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    for (Banco& b : bancos)
        b.banco.reset();
    return 0;
}
