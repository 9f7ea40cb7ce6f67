/*
 * Replays scripted answers in place of the forms and dialogs of the inbound-note and payable-title
 * screens, and logs calls in a RegistroChamadas. FakesFormularios builds one registry and hands it
 * to its fakes, so the order of calls across different forms can be read from a single log. The
 * item fake goes further: it opens and posts rows through editorItens, feeding it a context built
 * from small in-memory datasets. The dialog fakes with queries only prepare the SQL here;
 * parameters and opening are left to whoever uses them.
 */
#include "FakeFormularios.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

#include <QAction>

namespace kavro::test {
namespace {

// Opens the dataset with its columns but no row, so readers such as contextoGravacao take their
// empty branch until a test adds one. Numeric columns are Float, flags and codes included; text
// columns hold 200.
void defineCampos(db::MemDataset& m, const QStringList& numeros, const QStringList& textos = {})
{
    for (const QString& c : numeros)
        m.addField(c, db::FieldType::Float);
    for (const QString& c : textos)
        m.addField(c, db::FieldType::String, 200);
    m.open();
}

} // namespace

// The form and its children carry the names code looks them up by. The children are plain QWidgets
// owned by the form, so a cast to a more specific widget class yields null.
FormularioFalso::FormularioFalso(const char* nomeClasse, const QStringList& controles)
{
    setObjectName(QLatin1String(nomeClasse));
    for (const QString& nome : controles) {
        auto* w = new QWidget(this);
        w->setObjectName(nome);
    }
}

FakeCusto::FakeCusto(std::shared_ptr<RegistroChamadas> r) : FakeDialogoEdicao(std::move(r), {QStringLiteral("DBEdit1"), QStringLiteral("DBEdit3")})
{
    defineCampos(contaContabil, {QStringLiteral("possui_objeto_custo"), QStringLiteral("possui_centro_custo"),
                                 QStringLiteral("codigo_conta_contabil")});
}

// Format 'f' with no decimals keeps long codes out of exponent notation: 12345678 is logged as
// verifica_conta_contabil(12345678).
void FakeCusto::verifica_conta_contabil(double codigo_empenho)
{
    registra(QStringLiteral("verifica_conta_contabil(%1)").arg(codigo_empenho, 0, 'f', 0));
}

FakeItem::FakeItem(std::shared_ptr<RegistroChamadas> r)
    : FakeDialogoEdicao(std::move(r), inbound::INota_Entrada_Detalhe_Item_Novo::controles())
{
    defineCampos(categoria, {QStringLiteral("NOTA_COMPLEMENTO"), QStringLiteral("NOTA_TRANSFERENCIA_ICMS")});
    defineCampos(bem, {QStringLiteral("ID_BEM")}, {QStringLiteral("DESCRICAO")});
    defineCampos(totalLote, {QStringLiteral("QUANTIDADE")});
    defineCampos(objetoCusto, {QStringLiteral("codigo_material"), QStringLiteral("codigo_almoxarifado"),
                               QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")});
    defineCampos(seriePlaca, {QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")}, {QStringLiteral("NUMERO_SERIE")});
}

// The call is logged even when nothing is written. An invalid valorUnitario leaves the row's own
// price alone; a valid one is set and the row stays in edit, for the caller to post.
void FakeItem::Valor_Unitario()
{
    registra(QStringLiteral("Valor_Unitario"));
    if (mainTable && valorUnitario.isValid()) {
        if (!mainTable->editing())
            mainTable->edit();
        mainTable->fieldByName(QStringLiteral("VALOR_UNITARIO")).setValue(valorUnitario);
    }
}

// The price is written before the situation check is logged, and that order shows in the registry.
// A column the table lacks is logged as empty text: "00", no IPI column and "01" give
// verifica_situacao(00,,01,-).
void FakeItem::antesDeGravarItem()
{
    Valor_Unitario();
    if (!mainTable)
        return;
    const auto texto = [this](const char* campo) {
        const db::Field* f = mainTable->findField(QString::fromLatin1(campo));
        return f ? f->asString() : QString();
    };
    registra(QStringLiteral("verifica_situacao(%1,%2,%3,-)")
                 .arg(texto("CODIGO_SITUACAO_TRIBUTARIA"), texto("SITUACAO_TRIBUTARIA_IPI"), texto("SITUACAO_TRIBUTARIA_PIS")));
}

// Flags and the distribution are copied when this runs, while the callbacks read this object
// later, when called. The context must therefore not outlive the FakeItem, and aoAbrir and posta
// each build a fresh one.
inbound::ContextoGravacaoItem FakeItem::contextoGravacao()
{
    inbound::ContextoGravacaoItem c;
    // A closed or empty dataset, or a missing column, counts as 0.
    const auto numero = [](const db::Query& q, const char* campo) {
        const db::Field* f = q.active() && !q.isEmpty() ? q.findField(QString::fromLatin1(campo)) : nullptr;
        return f ? f->asFloat() : 0.0;
    };
    // Either flag is enough: 0 and 1 give true, while no category row gives false.
    c.notaSemQuantidade = numero(categoria, "NOTA_COMPLEMENTO") != 0 || numero(categoria, "NOTA_TRANSFERENCIA_ICMS") != 0;
    c.controle_patrimonial = controle_patrimonial;
    c.vOperacaoControlePatrimonial = vOperacaoControlePatrimonial;
    c.ClickAdiciona = ClickAdiciona;
    // Assigned only when a row exists, so a missing row is not passed on as a row of zeros.
    if (objetoCusto.active() && !objetoCusto.isEmpty())
        c.distribuicao = inbound::ContextoGravacaoItem::LinhaDistribuicao{
            numero(objetoCusto, "SEQUENCIAL_NOTA_ENTRADA"), numero(objetoCusto, "codigo_material"), numero(objetoCusto, "codigo_almoxarifado")};
    c.validaSomaParcelaCIAPBem = [this] {
        registra(QStringLiteral("validaSomaParcelaCIAPBem"));
        return respostaCiap;
    };
    c.GerarBem = [this] { registra(QStringLiteral("GerarBem")); };
    c.atualizaDadosBemPatrimonio = [this] { registra(QStringLiteral("atualizaDadosBemPatrimonio")); };
    // The code asked for is ignored: the current row of bem answers any request, description first
    // and identifier second.
    c.bem = [this](const QVariant&) -> std::optional<std::pair<QVariant, QVariant>> {
        if (!bem.active() || bem.isEmpty())
            return std::nullopt;
        return std::make_pair(bem.fieldByName(QStringLiteral("DESCRICAO")).value(), bem.fieldByName(QStringLiteral("ID_BEM")).value());
    };
    c.totalLote = [this, numero](const QVariant&) { return numero(totalLote, "QUANTIDADE"); };
    return c;
}

// mainTable is set before the editor check because Valor_Unitario and antesDeGravarItem work on it
// later; t must stay alive until then.
void FakeItem::aoAbrir(db::Query& t, bool novo)
{
    mainTable = &t;
    if (!editorItens)
        return;
    // an empty dataset's edit is an insert
    if (novo || t.state() == db::DatasetState::Insert) {
        if (editorItens->iniciaItem(t, contextoGravacao()).cfopCopiado)
            registra(QStringLiteral("DBEdit18Exit"));
    }
    else
        editorItens->editaItem(t, contextoGravacao());
}

// With an editor, the row goes through gravaItem and t.post() is not called here. A refusal is
// shown, its focus stored, and only then Abort thrown, so a test catching it can still inspect
// both.
void FakeItem::posta(db::Query& t)
{
    if (!editorItens) {
        t.post();
        return;
    }
    // Taken before the save, so it tells whether the row arrived without an asset code. Outside
    // controle_patrimonial 1 the previous value stays.
    if (const db::Field* codigoBem = t.findField(QStringLiteral("CODIGO_BEM")); codigoBem && controle_patrimonial == 1)
        codigoBemHabilitado = codigoBem->isNull();
    // as the form: a row without material is posted unchecked
    if (const db::Field* material = t.findField(QStringLiteral("CODIGO_MATERIAL")); material && !material->isNull())
        antesDeGravarItem();
    if (const auto recusa = editorItens->gravaItem(t, contextoGravacao())) {
        inbound::mostraRecusaItem(*recusa);
        if (recusa->foco != inbound::FocoItem::Nenhum)
            focos.push_back(recusa->foco);
        throw Abort();
    }
}

// setProperty works by name, so "readOnly" can be read back even from a plain QWidget, as a
// dynamic property. Controls that are not found are skipped.
void FakeItem::itemEscrito(bool compraGrade, const QVariant& /*sequencialItem*/)
{
    if (QWidget* material = controle(QStringLiteral("DBEdit1")))
        material->setProperty("readOnly", compraGrade);
    if (QWidget* fornecedor = controle(QStringLiteral("b_fornecedor")))
        fornecedor->setEnabled(!compraGrade);
}

// Item 3, discount 12.5 and "S" are logged as configurarCampoDesconto(3,12.50,S).
bool FakeItem::configurarCampoDesconto(double item, double desconto, const QString& gravar)
{
    registra(QStringLiteral("configurarCampoDesconto(%1,%2,%3)").arg(item, 0, 'f', 0).arg(desconto, 0, 'f', 2).arg(gravar));
    return respostaDesconto;
}

FakeDivergenciaDetalhe::FakeDivergenciaDetalhe(std::shared_ptr<RegistroChamadas> r) : FakeDialogoModal(std::move(r)), compra(QStringLiteral("Data_Base"))
{
    compra.sql() << "SELECT D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B, D.TIPO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                 << " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
}

// 1 = 0 keeps the result empty whatever is bound; the other conditions just make the three
// parameters exist in the text.
FakeHistoricoOrdemCompra::FakeHistoricoOrdemCompra(std::shared_ptr<RegistroChamadas> r) : FakeDialogoModal(std::move(r)), notas(QStringLiteral("Data_Base"))
{
    notas.sql() << "SELECT N.* FROM KAVRO_MAT.NOTA_ENTRADA N WHERE 1 = 0"
                << " AND :ANO_ORDEM_COMPRA IS NOT NULL AND :NUMERO_ORDEM_COMPRA IS NOT NULL AND :CODIGO_MATERIAL IS NOT NULL";
}

// The LEFT JOIN keeps titles that have no advance record, with null order year and number.
FakeTituloAdiantamento::FakeTituloAdiantamento(std::shared_ptr<RegistroChamadas> r) : FakeDialogoModal(std::move(r)), lista(QStringLiteral("Data_Base"))
{
    // the purchase order of each advance, as the dialog's own list carries it
    lista.sql() << "SELECT T.*, AF.ANO_ORDEM_COMPRA, AF.NUMERO_ORDEM_COMPRA FROM KAVRO_FIN.TITULO_PAGAR T"
                << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
                << "  LEFT JOIN KAVRO_FIN.ADIANTAMENTO_FORNECEDOR AF ON AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
                << " WHERE F.CGC = :CGC_FORNECEDOR AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA AND T.ORIGEM IN ('A', 'T')";
}

// Null or 0 in CODIGO_EMPRESA or MOEDA switches that filter off; company 2 keeps only company 2's
// titles.
FakeTitulosCompensacao::FakeTitulosCompensacao(std::shared_ptr<RegistroChamadas> r) : FakeDialogoModal(std::move(r)), lista(QStringLiteral("Data_Base"))
{
    lista.sql() << "SELECT 0 SELECIONADO, R.* FROM KAVRO_FIN.TITULO_RECEBER R"
                << " WHERE R.CODIGO_CLIENTE = :CODIGO_CLIENTE AND (COALESCE(:CODIGO_EMPRESA, 0) = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)"
                << "   AND (COALESCE(:MOEDA, 0) = 0 OR R.CODIGO_INDICE = :MOEDA)";
}

// Cleared first so a previous run's value is not seen while the dialog is open, then set from the
// script whatever result the dialog returns.
int FakeTitulosCompensacao::ShowModal()
{
    InseriuCompensacao = false;
    const int r = FakeDialogoModal::ShowModal();
    InseriuCompensacao = inserir;
    return r;
}

FakeTituloPagarDetalhe::FakeTituloPagarDetalhe(std::shared_ptr<RegistroChamadas> r, db::Query& titulos)
    : registro_(std::move(r)), titulos_(titulos), form_("F_Titulo_Pagar_Detalhe", {QStringLiteral("B_Novo"), QStringLiteral("RG_Origem")}),
      novo1_(new QAction(QStringLiteral("Novo"), &form_))
{
    novo1_->setObjectName(QStringLiteral("Novo1"));
}

int FakeTituloPagarDetalhe::ShowModal()
{
    registro_->registra(QStringLiteral("F_Titulo_Pagar_Detalhe"),
                        QStringLiteral("ShowModal(AtivaOuDesativa=%1,v_nota_entrada_fechado=%2)").arg(AtivaOuDesativa).arg(v_nota_entrada_fechado));
    const int resultado = ui::dialogs().exec(form_);
    if (roteiro.grava && titulos_.active()) {
        if (!titulos_.editing())
            titulos_.edit();
        for (auto it = roteiro.valores.cbegin(); it != roteiro.valores.cend(); ++it)
            titulos_.fieldByName(it.key()).setValue(it.value());
        titulos_.post();
    } else if (titulos_.editing()) {
        titulos_.cancel();
    }
    return resultado;
}

void FakeTituloPagarDetalhe::ExcluiRegistro(db::Query& t)
{
    registro_->registra(QStringLiteral("F_Titulo_Pagar_Detalhe"), QStringLiteral("ExcluiRegistro(%1)").arg(t.objectName()));
    if (!t.isEmpty())
        t.deleteRecord();
}

// r is copied into detalhe before being moved into registro_. Members are built in declaration
// order, so registro_ must stay declared after detalhe.
FakeTituloPagar::FakeTituloPagar(std::shared_ptr<RegistroChamadas> r)
    : titulos(QStringLiteral("Data_Base")), empresas(QStringLiteral("Data_Base")), detalhe(r, titulos), registro_(std::move(r)), form_(nomeFormulario)
{
    titulos.setObjectName(QStringLiteral("Q_TituloPagar"));
    // EMPRESA 0 means every company. USUARIO, ABERTO, LIQUIDADO and VENCIDO filter nothing by
    // value, but a null in one of them empties the result. A null TIPO_DESCONTO falls to '%'.
    titulos.sql() << "SELECT T.*, CASE T.TIPO_DESCONTO WHEN 'V' THEN '$' ELSE '%' END DESC_TIPO_DESCONTO FROM KAVRO_FIN.TITULO_PAGAR T"
                  << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND (:EMPRESA = 0 OR T.CODIGO_EMPRESA = :EMPRESA)"
                  << "   AND :USUARIO IS NOT NULL AND :ABERTO IS NOT NULL AND :LIQUIDADO IS NOT NULL AND :VENCIDO IS NOT NULL";
    empresas.sql() << "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA";
}

void FakeTituloPagar::B_AlteraClick(QObject*)
{
    registro_->registra(QLatin1String(nomeFormulario), QStringLiteral("B_AlteraClick"));
    detalhe.ShowModal();
}

// The flag is shared, so building FakesFormularios clears it too; a test that needs it true must
// set it afterwards.
FakeImportacaoV3::FakeImportacaoV3(std::shared_ptr<RegistroChamadas> r) : FakeImportacaoXml(std::move(r))
{
    // The third generation's creation resets the batch mode, as the real form's does.
    inbound::vImportacaoMultiCTe = false;
}

// The registry has to exist before the fakes that receive it, so it must remain declared ahead of
// them.
FakesFormularios::FakesFormularios()
    : registro(std::make_shared<RegistroChamadas>()), frete(registro), ordem(registro), item(registro), outraTributacao(registro),
      divergencia(registro), custo(registro), historicoEquipamento(registro), tributacao(registro), anexos(registro),
      justificativa(registro), historicoOrdemCompra(registro), adiantamento(registro), compensacao(registro),
      documentosReferenciados(registro), tituloPagar(registro), importacaoV3(registro), importacaoV2(registro)
{
}

} // namespace kavro::test
