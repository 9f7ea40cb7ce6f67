/*
 * Saves an imported XML document as an entry invoice, in one database transaction. grava() first
 * runs the checks that need no transaction, copies the memory tables, then opens the transaction,
 * asks for the write lock and runs the steps in the fixed order of passos(). A check or step
 * refuses by throwing; what is thrown inside the transaction rolls it back, restores the table
 * copy and reaches the caller as a single Error. The steps share the engine behind motor_ (tables,
 * state, screen, context), and the access key is what tells a repeated document.
 */
#include "xmlimport/GravacaoImportacao.h"

#include "inbound/nota/ImportacaoLoteCte.h"
#include "inbound/nota/TravaChaveNota.h"
#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "core/U_Utilitarios_Numeros.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Query.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/DistribuicaoCustoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QSet>

namespace kavro::xmlimport {

namespace {

const QString kTituloGravacao = QStringLiteral(".:: Informação ::.");

// The transaction, the write lock and the queries below all take their database from here, so they
// must go on naming the same one.
db::Database baseGravacao() { return db::Database::named(QStringLiteral("Data_Base")); }

// A stop inside the unit of work that has shown its message: the wrapped error repeats it.
class ParadaGravacao : public Error {
public:
    using Error::Error;
};

// A refused check before the unit: its box, the focus, the silent stop.
[[noreturn]] void recusaGravacao(GravacaoImportacao& g, const QString& texto, const QString& foco = {})
{
    ui::dialogs().information(texto, kTituloGravacao);
    // The control's name is stored before the throw because Abort carries neither text nor target;
    // with an empty foco the field stays as verificacoesPrevias() cleared it.
    if (!foco.isEmpty())
        g.controleFocado = foco;
    throw Abort();
}

QString textoCampoGravacao(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }

// The default number text of a value (up to 15 significant digits, no rounding to cents).
QString numeroPadraoGravacao(double v) { return QString::number(v, 'g', 15); }

} // namespace

double GravacaoImportacao::numeroTextoXml(const QString& texto) { return decimalXml(texto); }

// The rate is a percentage, not a fraction: a base of 200 at 18 gives 36.00.
double GravacaoImportacao::impostoCentavos(double base, double aliquota) { return Redonda(base * aliquota / 100, 2); }

// Pads on the left and does not cut: "12" becomes "012", an empty code "000", and a four-character
// code stays as it is.
QString GravacaoImportacao::tresDigitos(const QString& codigo) { return codigo.rightJustified(3, QLatin1Char('0')); }

double GravacaoImportacao::baseCalculada(double valor, double desconto, double despesas, double frete)
{
    return arredondaMeioPar(valor, 2) - arredondaMeioPar(desconto, 2) + arredondaMeioPar(despesas, 2)
         + arredondaMeioPar(frete, 2);
}

// An unset document type counts as not being a CT-e, and the comparison is case-sensitive.
bool GravacaoImportacao::cte() const { return motor_.tipoDocumentoXML && *motor_.tipoDocumentoXML == QLatin1String("CTe"); }

// 0 stands for "no category given": verificacoesPrevias() refuses it.
double GravacaoImportacao::categoria() const { return core::textoParaNumero(motor_.tela.categoriaEntrada, 0); }

// With no category loaded the answer is 0, so verificaEntidade() then looks for a supplier and not
// for a customer.
int GravacaoImportacao::devolucao() const
{
    const auto& c = motor_.categoria().q_CategoriaEntrada();
    return c ? c->devolucao : 0;
}

// The batch import runs unattended: a refusal goes to its row's log, not to a box.
void GravacaoImportacao::paraComMensagem(const QString& texto)
{
    if (!inbound::vImportacaoMultiCTe || motor_.geracao().caixasTambemNoLote())
        ui::dialogs().information(texto, kTituloGravacao);
    // Thrown whether or not the box was shown: it is what rolls the transaction back, and its text
    // is what grava() puts into the final Error.
    throw ParadaGravacao(texto);
}

void GravacaoImportacao::paraComMensagemItens(const QString& texto)
{
    const GeracaoImportacao& g = motor_.geracao();
    // The prefix goes into the box and into the exception alike, so both show the same text.
    const QString recusa = g.prefixoVerificacoesGravacao() + texto;
    if (!inbound::vImportacaoMultiCTe || g.caixasTambemNoLote())
        ui::dialogs().information(recusa, g.tituloRecusaItensGravacao());
    throw ParadaGravacao(recusa);
}

// ---------------------------------------------------------------------------------------------
// Checks before the unit

void GravacaoImportacao::verificacoesPrevias()
{
    // Runs before grava() copies the tables and opens the transaction, outside its try block: an
    // Abort from here leaves unchanged, with nothing to restore. The first failed check ends the
    // method, so the order of the checks decides which message the user sees.
    EstadoImportacao& e = motor_.estado;
    const TelaImportacao& t = motor_.tela;
    TabelasImportacao& tabelas = motor_.tabelas;
    controleFocado.clear();

    // 1
    e.geraCustoMedio = false;
    if (categoria() != 0)
        motor_.SetSeqCategoriaEntrada(categoria());
    // Read once, so that both date checks compare with the same day even if midnight passes in
    // between.
    const QDate hoje = workstationToday();
    const QString prefixo = motor_.geracao().prefixoVerificacoesGravacao();
    // 2, 3
    if (!t.dataEntrada.isValid())
        recusaGravacao(*this, prefixo + QStringLiteral("Operação não realizada! Data Entrada deve ser informada"), QStringLiteral("edt_Data"));
    // Today itself is accepted; only a later date is refused.
    if (t.dataEntrada > hoje)
        recusaGravacao(*this, prefixo + QStringLiteral("Operação não realizada! Data Entrada não pode ser superior a data atual."), QStringLiteral("edt_Data"));
    // 4
    if (!t.dataEmissao.isValid() || t.dataEmissao > hoje)
        recusaGravacao(*this,
                       prefixo + QStringLiteral("Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não informada."),
                       QStringLiteral("edt_DataEmi"));
    // 5
    if (categoria() == 0)
        recusaGravacao(*this, prefixo + QStringLiteral("Operação não realizada! Categoria de Entrada deve ser informada."),
                       QStringLiteral("edt_CategoriaEntrada"));
    // A generation without these panels stops here, which skips checks 6 to 11, including the
    // supplier question and the referenced documents of a CT-e. passos() uses the same switch to
    // leave out the animal orders and the return reports.
    if (!motor_.geracao().verificacoesPaineisGravacao())
        return;
    // 6
    if (t.paineis.gbOrdemCompra && RegrasItensImportacao::categoriaExigeOrdemCompra(categoria()) && tabelas.RxMemoryOrdemCompra.isEmpty())
        recusaGravacao(*this, QStringLiteral("Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria Informada é Obrigatório."));
    // 7
    if (e.contrato_despesa == 1) {
        // toInt() clears ok for empty text and for text such as "12a", so these are refused just
        // like contract 0.
        bool ok = false;
        const int contrato = motor_.paineis().contrato.edtContrato.trimmed().toInt(&ok);
        if (!ok || contrato == 0)
            recusaGravacao(*this,
                           QStringLiteral("Operação não realizada! Contrato de Despesa deve ser preenchido, pois na Categoria Informada é Obrigatório."));
        const QDate vencimento = motor_.paineis().contrato.edtDataVencimento;
        // A blank due date passes, and so does one equal to the entry date; only a due date before
        // the entry is refused.
        if (vencimento.isValid() && vencimento < t.dataEntrada)
            recusaGravacao(*this, QStringLiteral("Operação não realizada! A data de entrada da nota não pode ser maior que a data de vencimento da "
                                                 "parcela do título do contrato"));
    }
    // 8, 9
    if (e.ordem_compra_animais == 1 && tabelas.RxMemoryOcAnimais.isEmpty())
        recusaGravacao(*this, QStringLiteral("Operação não realizada! Uma Ordem de Compra de Animais deve ser informada, pois na Categoria "
                                             "Informada é Obrigatório."));
    if (e.solicita_boletim_ocorrencia == 1 && tabelas.RxMemoryBO.isEmpty())
        recusaGravacao(*this, QStringLiteral("Operação não realizada! Um Boletim de Ocorrência deve ser informado, pois na Categoria Informada "
                                             "é Obrigatório."));
    // 10: any title whose supplier is not the document's asks (not only the current row).
    db::Query& titulos = tabelas.RxMTitulos;
    if (!titulos.isEmpty()) {
        bool outro = false;
        // The column is looked up once and rows are then read by number, without first() and
        // next(). The loop ends at the first differing supplier, so the question comes up once
        // however many titles differ.
        const int campo = titulos.fieldByName(QStringLiteral("Fornecedor")).index();
        for (int r = 0; r < titulos.recordCount() && !outro; ++r)
            outro = db::convert::toFloat(titulos.valueAt(r, campo)) != e.codFornecNf;
        // Anything but Yes refuses the import, so dismissing the question counts as No.
        if (outro
            && ui::dialogs().confirm(QStringLiteral("O Fornecedor informado no Título a Pagar é diferente do Fornecedor da Nota de Entrada.\r\n"
                                                    "Deseja realmente importar a nota, sendo o fornecedor do título diferente do fornecedor da nota?"),
                                     {ui::Button::Yes, ui::Button::No}, kTituloGravacao)
                   != ui::Button::Yes)
            recusaGravacao(*this, QStringLiteral("Operação não realizada!"));
    }
    // 11: the referenced documents of a CT-e.
    db::Query& docs = tabelas.RxMemoryDocRelacionados;
    if (cte() && !docs.isEmpty()) {
        const int campo = docs.fieldByName(QStringLiteral("chaveacesso")).index();
        for (int r = 0; r < docs.recordCount(); ++r) {
            const QString chave = db::convert::toString(docs.valueAt(r, campo));
            const DocumentoReferenciado d = buscaDocumentoReferenciado(chave, motor_.contexto.CodigoEmpresa, QString());
            // An empty primeira after the tests means that this document passed. For example, an
            // entry invoice found with situation F matches no branch and the loop goes on to the
            // next key.
            QString primeira, fecho;
            if (!d.encontrado) {
                primeira = QStringLiteral("Atenção! Não foi encontrada a Nota de Entrada ou Saída correspondente a Nota informada em "
                                          "\"Documentos Referenciados\"!");
                fecho = QStringLiteral("É necessário lança-la primeiro.");
            } else if (d.tipoDoc == QLatin1String("Entrada") && d.situacao != QLatin1String("F")) {
                primeira = QStringLiteral("Atenção! A Nota de Entrada correspondente a Nota informada em \"Documentos Referenciados\" não está "
                                          "\"FECHADA\"!");
                fecho = QStringLiteral("É necessário fechar essa nota primeiro.");
            } else if (d.tipoDoc == QLatin1String("Saida") && d.situacao != QLatin1String("I")) {
                primeira = QStringLiteral("Atenção! A Nota de Saida correspondente a Nota informada em \"Documentos Referenciados\" não está "
                                          "\"AUTORIZADA\"!");
                fecho = QStringLiteral("É necessário verificar a situação da nota primeiro.");
            }
            if (!primeira.isEmpty()) {
                ui::dialogs().error(primeira + QStringLiteral("\r\nChave de acesso: ") + chave + QStringLiteral("\r\n") + fecho);
                throw Abort();
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The unit of work

namespace {

QString mensagemFalhaGravacao()
{
    try {
        // Rethrows the exception being handled so that the catches below can sort it by type. Call
        // this only from inside a catch block: with no exception in flight, a bare throw ends the
        // program. ChaveDocumentoOcupada must stay ahead of Error, its base class, or its second
        // lookup would never run.
        throw;
    } catch (const ChaveDocumentoOcupada& ocupada) {
        // the unit is rolled back by now: what the other session committed can be read
        return ocupada.motivoAposDesfazer();
    } catch (const Error& erro) {
        return erro.message();
    } catch (const Abort&) {
        return QString::fromUtf8(Abort::kTextoAbort);
    } catch (const std::exception& erro) {
        return QString::fromUtf8(erro.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

} // namespace

void GravacaoImportacao::grava()
{
    motor_.verificaEmpresaDocumento();
    verificacoesPrevias();
    // The steps post, sort and refill the memory tables, which a database rollback does not undo.
    // The copy is therefore taken before the first step and put back on failure, so the user can
    // correct the data and try again.
    CopiaTabelasImportacao copia(motor_.tabelas);
    novaChave = 0;
    const GeracaoImportacao& geracao = motor_.geracao();
    try {
        // Declared inside the try block on purpose: when a step throws, this object is destroyed
        // before the handler runs, so the transaction is already over when mensagemFalhaGravacao()
        // looks up the key again.
        db::Transaction unidade(baseGravacao());
        // Comes before the steps, so the wait for another writer happens before any of them has
        // read or written. A timeout arrives in the handler below as ChaveDocumentoOcupada.
        comecaEscrita();
        passos();
        // Decides what a failed completion costs. Inside the transaction it undoes the invoice
        // too; otherwise the commit comes first and conclui() runs after the try block, where a
        // failure leaves the invoice saved.
        if (geracao.conclusaoDentroDaUnidade()) {
            concluiDentroDaUnidade();
            // The workspace's reopening commits first.
            unidade.commit();
            // Set only after commit() has returned, so a commit that throws does not mark the
            // invoice as saved.
            notaGravada = true;
        } else {
            unidade.commit();
        }
    } catch (...) {
        // Built first, while the exception is still being handled; the tables are restored
        // afterwards.
        const QString mensagem = mensagemFalhaGravacao();
        if (!notaGravada) {
            copia.restaura();
            novaChave = 0;
        }
        // Whatever type was thrown, the caller gets a plain Error, worded by the generation from
        // the document number and the reason.
        throw Error(geracao.textoFalhaGravacao(motor_.estado.NumeroNota, mensagem));
    }
    // This path already completed before its commit, so it returns without setting the flags below
    // and without calling conclui().
    if (geracao.conclusaoDentroDaUnidade()) {
        concluiReabrindoAreaTrabalho();
        return;
    }
    // 34: the flags the workspace's editor reads, once the invoice is there.
    notaGravada = true;
    vImportadoComInconsistencia = false;
    vNotaGeradaImportacaoXML = true;
    conclui();
}

db::FollowUps GravacaoImportacao::seguimentos() const
{
    // The text tells the user that the invoice exists even though something after it went wrong.
    // The key is a double, and the cast keeps it readable: 1234567 would otherwise print as
    // 1.23457e+06. Both values go to one arg() call, so a percent sign in the document number is
    // not taken for a placeholder.
    return db::FollowUps(QStringLiteral("A nota de entrada do documento %1 foi gravada (sequencial %2)")
                             .arg(motor_.estado.NumeroNota, QString::number(qint64(novaChave))));
}

void GravacaoImportacao::etapaAposGravacao(const char* nome, const char* descricao, const std::function<void()>& etapa)
{
    // The observer is called inside the same callback as the work, so an exception from either is
    // handled by run() in the same way.
    seguimentos().run(QString::fromUtf8(descricao), [&] {
        if (observa)
            observa(QLatin1String(nome), 0);
        etapa();
    });
}

void GravacaoImportacao::executaPasso(const char* nome, void (GravacaoImportacao::*passo)())
{
    // The observer hears the step's name before the step runs; if it throws, the step does not run
    // and grava() treats it as a failed step.
    if (observa)
        observa(QLatin1String(nome), 0);
    (this->*passo)();
}

void GravacaoImportacao::passos()
{
    using G = GravacaoImportacao;
    // The order matters. Pending edits are posted first because later steps read the stored rows;
    // the distribution fills the copy that the direct application check adds up; the entity step
    // sets the supplier or customer code; and the repeated key is refused before the header is
    // written.
    executaPasso("pendentes", &G::postaPendentes);
    executaPasso("verificaItens", &G::verificaItens);
    executaPasso("distribuicao", &G::completaDistribuicao);
    executaPasso("aplicacaoDireta", &G::verificaAplicacaoDireta);
    executaPasso("totalTitulos", &G::verificaTotalTitulos);
    executaPasso("entidade", &G::verificaEntidade);
    executaPasso("chaveRepetida", &G::verificaChaveRepetida);
    executaPasso("cabecalho", &G::gravaCabecalho);
    executaPasso("ordemCompraDireta", &G::verificaOrdemCompraDireta);
    // A generation without those panels has neither animal orders nor return reports.
    if (motor_.geracao().verificacoesPaineisGravacao()) {
        executaPasso("ordensAnimais", &G::gravaOrdensAnimais);
        executaPasso("boletins", &G::gravaBoletins);
    }
    executaPasso("materialFornecedor", &G::gravaMaterialFornecedor);
    executaPasso("agregacao", &G::agregaItens);
    executaPasso("conversoesDePara", &G::gravaConversoesDePara);
    executaPasso("itens", &G::gravaItens);
    executaPasso("objetosCusto", &G::gravaObjetosCusto);
    executaPasso("ordensEntregues", &G::gravaOrdensEntregues);
    executaPasso("titulos", &G::gravaTitulos);
    executaPasso("documentosReferenciados", &G::gravaDocumentosReferenciados);
    executaPasso("caixasTransferencia", &G::atualizaCaixasTransferencia);
}

void GravacaoImportacao::verificaOrdemCompraDireta() { motor_.itens().verificaOrdemCompraDireta(); }

void GravacaoImportacao::postaPendentes()
{
    // The cast gives the braced list a single pointer type. A table that is not being edited is
    // left alone.
    for (db::Query* t : {static_cast<db::Query*>(&motor_.tabelas.RxMemoryData), static_cast<db::Query*>(&motor_.tabelas.RxMDistribuicaoCusto)})
        if (t->editing())
            t->post();
}

void GravacaoImportacao::verificaItens()
{
    db::Query& itens = motor_.tabelas.RxMemoryData;
    itens.sortOnFields(QStringLiteral("ProdutoPara;AgruparMaterial"));
    itens.disableControls();
    // Keeps enableControls() to one call for the one disableControls() above. A refusal turns the
    // controls on before its box opens, so the grid is live behind it, and the catch block then
    // calls habilita() again for the same exception.
    bool habilitados = false;
    auto habilita = [&] {
        if (!habilitados)
            itens.enableControls();
        habilitados = true;
    };
    try {
        static const struct {
            const char* campo;
            const char* texto;
        } obrigatorios[] = {
            {"ProdutoPara", "Existe campo Para do produto que deve ser informado."},
            {"CfopPara", "Existe campo Para do CFOP que deve ser informado."},
            {"IcmsPara", "Existe campo Para do ICMS que deve ser informado."},
            {"IpiPara", "Existe campo Para do IPI que deve ser informado."},
            {"CofinsPara", "Existe campo Para do Pis/Cofins que deve ser informado."},
        };
        for (itens.first(); !itens.eof(); itens.next()) {
            // Grouped lines skip the required fields and the CFOP checks, but not the remittance
            // invoice check further down.
            if (!itemAgrupado(itens)) {
                for (const auto& o : obrigatorios)
                    if (textoCampoGravacao(itens, o.campo).trimmed().isEmpty()) {
                        habilita();
                        paraComMensagemItens(QString::fromUtf8(o.texto));
                    }
                motor_.itens().validaCfopOperacao();
                const QString cfopPara = textoCampoGravacao(itens, "CfopPara").trimmed();
                // The size is taken after trimming, so "110 " counts as three characters and is
                // refused where the generation asks for four. Empty text was already refused by
                // the loop above.
                if (motor_.geracao().cfopParaQuatroDigitos() && cfopPara.size() < 4) {
                    habilita();
                    const QString texto = QStringLiteral(" - O Campo CFOP Para ") + cfopPara + QStringLiteral(" não pode ser menor que 4 dígitos.");
                    ui::dialogs().warning(texto);
                    throw ParadaGravacao(texto);
                }
            }
            if (motor_.estado.vRealizaApontamentoRetornoNotaRemessa == 1 && itens.fieldByName(QStringLiteral("SequencialNotaSaida")).isNull()) {
                habilita();
                paraComMensagem(QStringLiteral("Existe campo Nota Remessa que deve ser informado."));
            }
        }
    } catch (...) {
        // Covers exceptions that did not pass through a refusal here, such as one from
        // validaCfopOperacao(), which would otherwise leave the grid's controls disabled.
        habilita();
        throw;
    }
    habilita();
}

void GravacaoImportacao::completaDistribuicao()
{
    // 16: the builders (the rows of an earlier run dropped first).
    motor_.distribuicao().geraRateiosGravacao();
    // 17
    db::MemDataset& origem = motor_.tabelas.RxMDistribuicaoCusto;
    db::MemDataset& copia = motor_.tabelas.RxMDistribuicaoCustoAux;
    copia.close();
    copia.open();
    // With the filter on, the loop would copy only the rows that match it, and the later totals
    // would come out short.
    origem.setFiltered(false);
    for (origem.first(); !origem.eof(); origem.next()) {
        copia.append();
        for (const char* campo : {"id_item", "ProdutoPara", "CodigoAlmoxarifado", "CodigoContaContabil", "Valor"})
            copia.fieldByName(QLatin1String(campo)).setValue(origem.fieldByName(QLatin1String(campo)).value());
        // Copied only when present, so a row without a cost object keeps that field unset in the
        // copy.
        if (!origem.fieldByName(QStringLiteral("CodigoObjetoCusto")).isNull())
            copia.fieldByName(QStringLiteral("CodigoObjetoCusto")).setValue(origem.fieldByName(QStringLiteral("CodigoObjetoCusto")).value());
        copia.post();
    }
}

void GravacaoImportacao::verificaAplicacaoDireta()
{
    // For each product with at least one direct application line, compares the total of its
    // invoice lines with the total of its cost rows. Once a product is chosen, all its lines
    // count, including those not marked for direct application.
    db::Query& itens = motor_.tabelas.RxMemoryData;
    itens.sortOnFields(QStringLiteral("ProdutoPara;AgruparMaterial"));
    motor_.estado.CodigoProdutoAux = 0;
    const int fPara = itens.fieldByName(QStringLiteral("ProdutoPara")).index();
    const int fAplicacao = itens.fieldByName(QStringLiteral("AplicacaoDireta")).index();
    const int fLiquido = itens.fieldByName(QStringLiteral("ProdutoValorLiquido")).index();
    const int fSt = itens.fieldByName(QStringLiteral("ValorIcmsST")).index();
    QStringList materiais;
    for (int r = 0; r < itens.recordCount(); ++r)
        if (db::convert::toFloat(itens.valueAt(r, fAplicacao)) == 1) {
            // Product codes are compared as text of up to 15 significant digits, and the same
            // conversion must be used on both tables for the codes to match.
            const QString m = numeroPadraoGravacao(db::convert::toFloat(itens.valueAt(r, fPara)));
            if (!materiais.contains(m))
                materiais << m;
        }
    db::Query& distribuicao = motor_.tabelas.RxMDistribuicaoCustoAux;
    const int dPara = distribuicao.fieldByName(QStringLiteral("ProdutoPara")).index();
    const int dValor = distribuicao.fieldByName(QStringLiteral("Valor")).index();
    // The second generation's items total leaves the retained ICMS ST out.
    auto totalItensSemSt = [&](const QString& m) {
        double total = 0;
        for (int r = 0; r < itens.recordCount(); ++r)
            if (numeroPadraoGravacao(db::convert::toFloat(itens.valueAt(r, fPara))) == m)
                total += db::convert::toFloat(itens.valueAt(r, fLiquido));
        return total;
    };
    // Under automatic taxes the line's net value lacks the IPI its item will store, which its cost
    // rows carry.
    const bool ipiDaRegra = motor_.estado.vImpostoEntradaAutomatico && motor_.geracao().rateioComIpiEStRetido();
    for (const QString& m : materiais) {
        double totalItens = 0, totalDistribuicao = 0;
        for (int r = 0; r < itens.recordCount(); ++r)
            if (numeroPadraoGravacao(db::convert::toFloat(itens.valueAt(r, fPara))) == m)
                totalItens += db::convert::toFloat(itens.valueAt(r, fLiquido)) + db::convert::toFloat(itens.valueAt(r, fSt))
                            + (ipiDaRegra ? ipiGravadoLinha(itens, r) : 0);
        for (int r = 0; r < distribuicao.recordCount(); ++r)
            if (numeroPadraoGravacao(db::convert::toFloat(distribuicao.valueAt(r, dPara))) == m)
                totalDistribuicao += db::convert::toFloat(distribuicao.valueAt(r, dValor));
        // With zero decimals both totals are rounded to whole units and small differences pass:
        // 150.40 against 149.80 gives 150 on both sides, while 150.60 gives 151 and is refused.
        // The continue keeps the stricter comparison below from running as well.
        if (motor_.geracao().casasTotaisGravacao() == 0) {
            if (arredondaMeioPar(totalItensSemSt(m), 0) != arredondaMeioPar(totalDistribuicao, 0)) {
                const QString texto = QStringLiteral("Valor da Distribuição Financeira não confere com os itens da nota. Item:") + m;
                ui::dialogs().warning(texto);
                throw ParadaGravacao(texto);
            }
            continue;
        }
        // Comparing the text form drops the residue of binary sums: 0.1 + 0.2 prints as 0.3 and
        // equals 0.3. A real difference of one cent still refuses.
        if (numeroPadraoGravacao(totalItens) != numeroPadraoGravacao(totalDistribuicao))
            throw Error(QStringLiteral(" - Valor da Distribuição Financeira ") + numeroPadraoGravacao(totalDistribuicao)
                        + QStringLiteral(" não confere com os itens da nota. Item:") + m + QStringLiteral(" = ") + numeroPadraoGravacao(totalItens));
    }
}

bool GravacaoImportacao::titulosConferemDocumento() const
{
    db::Query& titulos = motor_.tabelas.RxMTitulos;
    // A document without titles has nothing to compare and passes.
    if (titulos.isEmpty())
        return true;
    const int campo = titulos.fieldByName(QStringLiteral("Valor")).index();
    double total = 0;
    for (int r = 0; r < titulos.recordCount(); ++r)
        total += db::convert::toFloat(titulos.valueAt(r, campo));
    // The titles are held against the document's own total, read from its text, not against a sum
    // of the item lines.
    const double documento = numeroTextoXml(motor_.estado.ValorTotal);
    const int casas = motor_.geracao().casasTotaisGravacao();
    // Both sides are rounded to the generation's number of decimals. With two, titles of 33.33,
    // 33.33 and 33.34 match a document of 100.00; with zero, a total of 99.80 would match it too.
    return arredondaMeioPar(total, casas) == arredondaMeioPar(documento, casas);
}

void GravacaoImportacao::verificaTotalTitulos()
{
    if (!titulosConferemDocumento())
        paraComMensagemItens(QStringLiteral("Valor dos Títulos não confere com os itens da nota."));
}

void GravacaoImportacao::verificaEntidade()
{
    EstadoImportacao& e = motor_.estado;
    db::Query q(baseGravacao());
    codigoCliente_ = 0;
    const bool emCaixa = motor_.geracao().entidadeRecusadaEmCaixa();
    // Throws on both paths, so the code after each eof() test can rely on having a row. Only the
    // generation's setting decides whether a box comes first.
    auto recusa = [&](const QString& texto) {
        if (!emCaixa)
            throw Error(texto);
        ui::dialogs().information(texto, QStringLiteral("Informação"));
        throw ParadaGravacao(texto);
    };
    // A return is booked against a customer, any other entry against a supplier, both found
    // through the same entity. The return branch fills codigoCliente_ and leaves the supplier code
    // untouched.
    if (devolucao() == 1) {
        q.sql() << "SELECT CODIGO_CLIENTE FROM KAVRO_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE";
        q.paramByName("ID_ENTIDADE").setAsFloat(e.IdEntidade);
        q.open();
        if (q.eof())
            recusa(QStringLiteral(" - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."));
        codigoCliente_ = q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asFloat();
    } else {
        q.sql() << "SELECT CODIGO_FORNECEDOR FROM KAVRO_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE";
        q.paramByName("ID_ENTIDADE").setAsFloat(e.IdEntidade);
        q.open();
        if (q.eof()) {
            // Cleared before the refusal, so that the supplier of an earlier attempt does not stay
            // in the state.
            e.codFornec = 0;
            recusa(QStringLiteral(" - Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor."));
        }
        e.codFornec = q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
        // The context holds its own copy of the supplier code, so the two have to be set together.
        motor_.contexto.codigo_fornecedor = e.codFornec;
    }
    // Applies to customers and suppliers alike, since it tests the entity and not the record found
    // above.
    if (core::entidadeAtiva(e.IdEntidade) == 0) {
        // recusaEntidadeInativa() always throws, so the plain Error below is reached only when
        // refusals are not shown in a box.
        if (emCaixa)
            recusaEntidadeInativa();
        throw Error(QStringLiteral(" - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades!"));
    }
}

void GravacaoImportacao::recusaEntidadeInativa()
{
    const QString texto = QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    ui::dialogs().error(texto);
    throw ParadaGravacao(texto);
}

void recusaChaveJaImportada(double codigoEmpresa, const QString& chave) { recusaChaveJaImportada(baseGravacao(), codigoEmpresa, chave); }

void recusaChaveJaImportada(const db::Database& base, double codigoEmpresa, const QString& chave)
{
    db::Query q(base);
    // The company is part of the search, so the same key under another company is no repetition.
    // Returning without an exception means that no invoice was found.
    q.sql() << "SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA"
            << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CHAVE_ACESSO_NFE = :CHAVE_ACESSO";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.paramByName("CHAVE_ACESSO").setAsString(chave);
    q.open();
    if (!q.eof())
        throw Error(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\n\r\nDocumento: ")
                    + q.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString() + QStringLiteral("\r\nData de Entrada: ")
                    + q.fieldByName(QStringLiteral("DATA_ENTRADA")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void travaChaveDocumento(double codigoEmpresa, const QString& chave) { travaChaveDocumento(baseGravacao(), codigoEmpresa, chave); }

void travaChaveDocumento(const db::Database& base, double codigoEmpresa, const QString& chave)
{
    try {
        // The lookup is handed over as a callback. If it finds an invoice, its Error passes
        // through the catch below, which takes only the lock timeout, and the user reads about the
        // existing invoice instead of a busy session.
        inbound::travaChaveNota(base, codigoEmpresa, chave, [&] { recusaChaveJaImportada(base, codigoEmpresa, chave); });
    } catch (const db::TableLockTimeout&) {
        throw ChaveDocumentoOcupada(base, codigoEmpresa, chave);
    }
}

void comecaEscritaImportacao(const db::Database& base, double codigoEmpresa, const QString& chave)
{
    try {
        db::lockForWriting(base);
    } catch (const db::TableLockTimeout&) {
        throw ChaveDocumentoOcupada(base, codigoEmpresa, chave);
    }
}

// SQLite allows one writer for the whole database, so a timeout there does not show that the other
// session has this same document, and the text says only that someone is writing. The exception
// keeps its own copy of the database object because callers pass a temporary, which is gone by the
// time the exception is handled.
ChaveDocumentoOcupada::ChaveDocumentoOcupada(const db::Database& base, double codigoEmpresa, const QString& chave)
    : Error((base.backend() == db::Backend::SQLite ? QStringLiteral("Outra sessão está gravando no banco de dados: o documento de chave de acesso %1 não pôde ser importado "
                                         "agora. Tente de novo quando ela terminar.")
                        : QStringLiteral("Outra sessão está importando o documento de chave de acesso %1. Tente de novo quando ela terminar."))
                .arg(chave)),
      base_(std::make_shared<const db::Database>(base)),
      codigoEmpresa_(codigoEmpresa),
      chave_(chave)
{
}

ChaveDocumentoOcupada::~ChaveDocumentoOcupada() = default;

QString ChaveDocumentoOcupada::motivoAposDesfazer() const
{
    try {
        // The lookup reports a hit by throwing, so the catch is the case where the other session
        // did save this document, and its message replaces the busy one. Call this after the
        // rollback. If nothing is found, the original text stands and trying again makes sense.
        recusaChaveJaImportada(*base_, codigoEmpresa_, chave_);
    } catch (const Error& recusa) {
        return recusa.message();
    }
    return message();
}

QString GravacaoImportacao::chaveDocumento() const
{
    QString chave = motor_.estado.ChaveAcessoNFe;
    // Turns "NFe3525" into "3525". The lookup and the locks must get the key in this same form, or
    // they would not match each other.
    chave.remove(QStringLiteral("NFe"));
    return chave;
}

void GravacaoImportacao::comecaEscrita()
{
    comecaEscritaImportacao(baseGravacao(), motor_.contexto.CodigoEmpresa, chaveDocumento());
}

void GravacaoImportacao::verificaChaveRepetida()
{
    // A second invoice of the same key would be booked twice (the form stays open after a failed
    // completion, another clerk may be importing the same document): refused inside the unit,
    // whoever made the first one.
    const QString chave = chaveDocumento();
    // A plain lookup first, so that a document already saved is refused without waiting for a
    // lock.
    recusaChaveJaImportada(motor_.contexto.CodigoEmpresa, chave);
    if (observa)
        observa(QStringLiteral("travaChave"), 0);
    // The lookup above cannot see what another session is about to commit. The lock covers that
    // gap, and the lookup goes along with it as a callback.
    travaChaveDocumento(motor_.contexto.CodigoEmpresa, chave);
}


} // namespace kavro::xmlimport
