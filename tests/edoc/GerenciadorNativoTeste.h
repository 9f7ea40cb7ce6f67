#pragma once
// The company's native fiscal-document manager through the factory, for the manager's tests.
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"
#include "MundoFiscal.h"
#include "SimuladorEscolhido.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDateTime>
#include <QString>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>
#include <QVariantList>
#include <functional>
#include <memory>

namespace kavro::test {

inline std::unique_ptr<edoc::GerenciadorEdocNativo> gerenciadorNativo(double empresa = 1)
{
    edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, empresa);
    auto* n = dynamic_cast<edoc::GerenciadorEdocNativo*>(g.get());
    EXPECT_NE(n, nullptr);
    g.release();
    return std::unique_ptr<edoc::GerenciadorEdocNativo>(n);
}

// What the manager's database tests start from: the simulator as the fiscal components (its registry
// emptied), no service back-end, and the fiscal company world (the central configuration, company 1 of
// Fortaleza (CE) with the user JOAO).
inline void preparaGerenciadorNativoTeste(const db::Database& db)
{
    test::escolheSimulador();
    edoc::simulador::RegistroSefaz::global().limpa();
    edoc::instalaFabricaGerenciadorServico({});
    MundoFiscal::instala(db);
}

// The cancellation tests' company: Fortaleza's time zone, the native manager and electronic invoices.
inline void parametrosCancelamentoTeste(const db::Database& db)
{
    MundoFiscal::fusoHorario(db);
    MundoFiscal::emissao(db, OpcoesMundoFiscal().emissaoNativa());
}

// Q_NFeSelecionada over the ids put under key 1.
inline std::unique_ptr<db::Query> selecaoNFeTeste(const db::Database& db, const QVariantList& ids)
{
    edoc::limpaSelecaoEdoc();
    edoc::insereSelecaoEdoc(ids);
    auto q = std::make_unique<db::Query>(db);
    q->sql() << edoc::sqlNFeSelecionada();
    edoc::preparaNFeSelecionada(*q);
    q->open();
    return q;
}

// One column of NF-e `id` as text (empty when there is no such NF-e); `nome` is the test's own.
inline QString colunaNFeTeste(const db::Database& db, int id, const char* nome)
{
    db::Query q(db);
    q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id").arg(QLatin1String(nome));
    q.paramByName("id").setAsInteger(id);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Q_CTeSelecionado over the ids put under key 1.
inline std::unique_ptr<db::Query> selecaoCTeTeste(const db::Database& db, const QVariantList& ids)
{
    edoc::limpaSelecaoEdoc();
    edoc::insereSelecaoEdoc(ids);
    auto q = std::make_unique<db::Query>(db);
    q->sql() << edoc::sqlCTeSelecionado();
    q->open();
    return q;
}

// The NF-e tab of a manager on one NF-e, the other tabs hidden, as the NF-e entry operation leaves them.
inline void abaNFeTeste(edoc::TF_eDoc_Base& form, int id_nota_fiscal)
{
    for (QWidget* aba : {form.TabSheetCTe, form.TabSheetViagem, form.TabSheetMDFe, form.TabSheetNFSe})
        form.PageControl1->setTabVisible(form.PageControl1->indexOf(aba), false);
    form.PageControl1->setCurrentWidget(form.TabSheetNFe);
    form.Q_NFe->close();
    form.Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    form.Q_NFe->open();
}

// The statement layer's fault armed at the 1st, 2nd, … statement of `passo(n)` (after `prepara(n)`, with
// the dialogs scripted) until a run passes without it firing; `confere(n, disparou)` checks what each run
// left. Answers the n of the run without a fault (0 when the limit came first).
template <class Prepara, class Passo, class Confere>
int falhaEmCadaInstrucao(const db::Database& banco, Prepara prepara, Passo passo, Confere confere, int limite = 80)
{
    for (int n = 1; n < limite; ++n) {
        prepara(n);
        ui::ScopedScriptedDialogs dialogs;
        bool disparou = false;
        {
            db::ScopedStatementFault falha(banco, n);
            try {
                passo(n);
            } catch (const std::exception&) {
            }
            disparou = falha.fired();
        }
        confere(n, disparou);
        if (!disparou)
            return n;
    }
    return 0;
}

// The access key of the test manifests of company 1 (CE, model 58, series 1) by their number.
inline QString chaveMDFeTeste(int numero)
{
    return QStringLiteral("2326121122233300018158001%1%2%3").arg(numero, 9, 10, QLatin1Char('0')).arg(1).arg(numero, 8, 10, QLatin1Char('0'))
           + QStringLiteral("0");
}

// A closed manifest of company 1 (Fortaleza to Pernambuco, two NF-e, issued 10/12/2026 09:30) in
// `situacao`, of load list `romaneio` when given.
inline void insereMDFeTeste(const db::Database& db, int id, int numero, const char* situacao = "D", const QVariant& romaneio = {})
{
    db::Query q(db);
    q.sql() << "INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, MODELO_CODIGO_DOCUMENTO, SITUACAO_MDFE,"
               " SITUACAO_FECHAMENTO, FORMA_EMISSAO, CHAVE_ACESSO, CHAVE_ACESSO_DIGITO, EMITENTE_CNPJ, EMITENTE_UF_CODIGO_IBGE,"
               " EMITENTE_MUNICIPIO_CODIGO, TIPO_AMBIENTE, TIPO_EMITENTE, MODALIDADE_TRANSPORTE, DATA_EMISSAO, PROCESSO_EMISSAO,"
               " PROCESSO_EMISSAO_VERSAO, UF_CARREGAMENTO_INICIAL, UF_DESCARREGAMENTO_FINAL, TOTAL_QUANTIDADE_NFE,"
               " TOTAL_VALOR_MERCADORIA_TRANSP, TOTAL_UNIDADE_MEDIDA_CARGA, TOTAL_PESO_BRUTO_CARGA, SEQUENCIAL_ROMANEIO)"
               " VALUES (:id, 1, :numero, '1', '58', :situacao, 'F', 1, :chave, 0, '11222333000181', 23, 2304400, 2, 2, 1,"
               " :emissao, 0, '3.00', 'CE', 'PE', 2, 15432.5, '01', 0, :romaneio)";
    q.paramByName("id").setAsInteger(id);
    q.paramByName("numero").setAsInteger(numero);
    q.paramByName("situacao").setAsString(QLatin1String(situacao));
    q.paramByName("chave").setAsString(chaveMDFeTeste(numero));
    q.paramByName("emissao").setAsDateTime(QDateTime(QDate(2026, 12, 10), QTime(9, 30, 0)));
    q.paramByName("romaneio").setValue(romaneio);
    q.execSql();
}

// The MDF-e tab of a manager alone over the manifests `ids` (IN-list key 16), all marked, in normal mode.
// Marks the rows of a manager's list as the clerk's click on each row's box does: a row is marked when
// `marcada` holds for the value of its `campo` (the list's key).
inline void marcaNaGrade(QTableView& grade, const QString& campo, const std::function<bool(int)>& marcada)
{
    QAbstractItemModel* m = grade.model();
    auto* proxy = qobject_cast<QAbstractProxyModel*>(m);
    auto* modelo = qobject_cast<db::DatasetModel*>(proxy ? proxy->sourceModel() : m);
    ASSERT_NE(modelo, nullptr);
    const int chave = modelo->columnOfField(campo);
    const int caixa = modelo->columnOfField(QStringLiteral("SEL"));
    for (int r = 0; r < m->rowCount(); ++r)
        m->setData(m->index(r, caixa), marcada(m->index(r, chave).data(Qt::EditRole).toInt()) ? Qt::Checked : Qt::Unchecked,
                   Qt::CheckStateRole);
}

inline void abaMDFeTeste(edoc::TF_eDoc_Base& f, const QVariantList& ids)
{
    core::limpaClausulaIn(16);
    for (const QVariant& id : ids)
        core::insereClausulaIn(16, id.toDouble());
    for (QWidget* aba : {f.TabSheetNFe, f.TabSheetCTe, f.TabSheetViagem, f.TabSheetRomaneio, f.TabSheetNFSe, f.TabSheetOrdemCompra})
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), false);
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetMDFe), true);
    f.PageControl1->setCurrentWidget(f.TabSheetMDFe);
    f.carregarModosMDFe();
    f.comboModo->setCurrentIndex(0);
    f.Q_MDFe->close();
    f.Q_MDFe->sql().clear();
    f.Q_MDFe->sql() << edoc::sqlListaMDFe();
    f.Q_MDFe->open();
}

// One column of a manifest as text; empty when it has no row.
inline QString colunaMDFeTeste(const db::Database& db, int id, const char* nome)
{
    db::Query q(db);
    q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_FIS.MDFE WHERE ID_MDFE = :id").arg(QLatin1String(nome));
    q.paramByName("id").setAsInteger(id);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

} // namespace kavro::test
