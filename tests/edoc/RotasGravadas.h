/*
 * Each scripted class keeps a reference to a QStringList owned by the test, and several roads
 * given the same list leave one interleaved history of their calls. The test sets the public
 * fields to choose answers, and they are read at the moment of the call, so a change between two
 * clicks takes effect. trocaRota puts a maker of such a road among the manager's own roads, and
 * trocaPapeis does so for the papers. The list must outlive the roads and the makers that refer to
 * it. Some methods answer without adding an entry, so a missing entry does not prove that nothing
 * was called.
 */
#pragma once
// Scripted roads for the managers' tests: each records what it was asked, in order, into the test's
// list ("consulta 51", "autorizada 51", ...) and answers as the test says, so a test drives a manager's
// buttons over a road of its own (TF_eDoc_Base::instalaRotas) and sees what the workflow asked.
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/IPapeisEdoc.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
#include "edoc/motor/fluxos/RotasEdoc.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "edoc/motor/fluxos/IRotaNFSe.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "edoc/motor/fluxos/IRotaStatusEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kavro::test {

// The manager's roads of its emission mode (the components' of the native manager, the service's of
// the service manager) with the one of `tipo` (a member of edoc::RotasEdoc) made by
// `faz` instead.
template <class Gerenciador, class Tipo, class Faz>
void trocaRota(Gerenciador& f, Tipo edoc::RotasEdoc::*tipo, Faz faz)
{
    // The whole set is taken from the manager first, so that the members other than `tipo` keep
    // the makers the manager gave them.
    edoc::RotasEdoc rotas;
    // The test is made at compile time on the manager's type: the branch not taken is not
    // instantiated, so a manager needs only one of the two methods. A type that has both takes
    // rotasComponentes.
    if constexpr (requires { f.rotasComponentes(); })
        rotas = f.rotasComponentes();
    else
        rotas = f.rotasServico();
    // `tipo` is a pointer to member, so &edoc::RotasEdoc::papeis replaces `papeis` alone. What is
    // stored is the callable and not a finished road, so whatever it captured by reference must
    // still exist when it is called.
    rotas.*tipo = std::move(faz);
    f.instalaRotas(std::move(rotas));
}

// The ids of a selection's rows in `campo`, joined by commas; the selection back on its first row.
inline QString idsDaSelecao(db::Query& selecao, const QString& campo)
{
    // Rows 51 and 52 give "51,52". A selection without rows gives an empty string, so a caller's
    // entry then ends at its prefix, as in "envia " with the trailing blank.
    QStringList r;
    for (selecao.first(); !selecao.eof(); selecao.next())
        r << selecao.fieldByName(campo).asString();
    // The loop ends past the last row; without this step, code that reads the selection after the
    // recording would find it at its end.
    selecao.first();
    return r.join(QLatin1Char(','));
}

// The NF-e road: a batch answered with `situacaoEnvio` for each NF-e, a consult with `situacaoConsulta`,
// a resolve with A, a cancellation with `situacaoCancelamento`.
class RotaNFeGravada : public edoc::IRotaNFe {
public:
    // Only a reference is kept, so the list has to live longer than the road.
    explicit RotaNFeGravada(QStringList& pedidos) : pedidos_(pedidos) {}
    // Read when pedirLoteNFe answers, not when the invoice is included; one value serves the whole
    // batch, so a test cannot mix results within it through this field.
    QString situacaoEnvio = QStringLiteral("A");
    QString situacaoConsulta = QStringLiteral("P");
    QString situacaoCancelamento = QStringLiteral("C");

    bool lotePermitidoNFe(db::Query&) override
    {
        pedidos_ << QStringLiteral("permite");
        return true;
    }
    void iniciarLoteNFe() override { pedidos_ << QStringLiteral("lote"); }
    void emProcessamentoNFe(int id) override { pedidos_ << QStringLiteral("processamento %1").arg(id); }
    // Besides the entry, the id is queued in `lote_`, which is what pedirLoteNFe later answers
    // from; the query it receives there is ignored.
    void incluirNoLoteNFe(const edoc::TNFe& nfe, db::Query&) override
    {
        pedidos_ << QStringLiteral("inclui %1").arg(nfe.id_nota);
        lote_.push_back(nfe.id_nota);
    }
    // Calls `aplicar` synchronously, once per queued id and in the order of inclusion. After 51
    // and 52 are included, it gets two answers with `situacaoEnvio`, first for 51 and then for 52.
    // `aplicar` must not include further invoices, since that would grow the vector being
    // iterated.
    void pedirLoteNFe(db::Query&, const std::function<void(const core::TRetornoManager&)>& aplicar) override
    {
        pedidos_ << QStringLiteral("pede lote");
        for (const int id : lote_) {
            core::TRetornoManager r;
            r.id_documento = id;
            r.situacao = situacaoEnvio;
            aplicar(r);
        }
        // Emptied so that the next batch does not answer these ids again. If `aplicar` throws,
        // this is not reached and the ids stay queued.
        lote_.clear();
    }
    // The answer is default-constructed: `situacaoEnvio` has no effect on an invoice sent alone.
    edoc::RespostaEnvioNFe pedirNFeIgnorandoModo(const edoc::TNFe& nfe, const QString&) override
    {
        pedidos_ << QStringLiteral("sozinha %1").arg(nfe.id_nota);
        return {};
    }
    core::TRetornoManager consultarNFe(const QString&, double id) override
    {
        // The id arrives as a double and is turned into an integer for the text, because
        // QString::arg would write a large double in exponent form: 1234567 would become
        // "1.23457e+06".
        pedidos_ << QStringLiteral("consulta %1").arg(qint64(id));
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = situacaoConsulta;
        return r;
    }
    // The result is A whatever the consult said; the consulted return is not looked at, so
    // `situacaoConsulta` does not influence it.
    core::TRetornoManager pedirResolucaoNFe(int id, const QString&, const core::TRetornoManager&) override
    {
        pedidos_ << QStringLiteral("resolve %1").arg(id);
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = QStringLiteral("A");
        return r;
    }
    void completarXmlNFe(double id, const QString&) override { pedidos_ << QStringLiteral("xml %1").arg(qint64(id)); }
    // Answers with no value and leaves no entry, so a test cannot see from the list that the
    // receipt was asked for.
    std::optional<std::vector<core::TRetornoManager>> consultarReciboNFe(db::Query&) override { return std::nullopt; }
    void aplicarAutorizadaNFe(const core::TRetornoManager& r) override { pedidos_ << QStringLiteral("autorizada %1").arg(qint64(r.id_documento)); }
    void aplicarCanceladaNFe(const core::TRetornoManager& r) override { pedidos_ << QStringLiteral("cancelada %1").arg(qint64(r.id_documento)); }
    void descartarNFe(const QString&) override { pedidos_ << QStringLiteral("descarta"); }
    bool processamentoAntesDoCancelamento() const override { return true; }
    // The justification is part of the entry, so a test can check the text that reached the road.
    // Only the document id, the situation and the message are filled in; a situation other than
    // "C" brings the rejection message.
    edoc::RespostaCancelamentoNFe pedirCancelamentoNFe(double id, db::Query&, edoc::DadosCancelamentoNFe& dados,
                                                      const edoc::LinhaCancelamentoNFe&) override
    {
        pedidos_ << QStringLiteral("cancela %1 %2").arg(qint64(id)).arg(dados.justificativa);
        edoc::RespostaCancelamentoNFe r;
        r.consulta.id_documento = id;
        r.consulta.situacao = situacaoCancelamento;
        r.mensagem = situacaoCancelamento == QLatin1String("C") ? QStringLiteral("Cancelamento homologado") : QStringLiteral("Rejeição: prazo vencido");
        return r;
    }
    // Records the id and writes nothing to the database, so the invoice's row is not changed by
    // this road.
    void gravarCancelamentoNFe(double id, db::Query&, const edoc::RespostaCancelamentoNFe&, edoc::DadosCancelamentoNFe&,
                               const edoc::LinhaCancelamentoNFe&) override
    {
        pedidos_ << QStringLiteral("grava %1").arg(qint64(id));
    }
    bool cancelaFaturamento() const override { return false; }

private:
    QStringList& pedidos_;
    std::vector<int> lote_;
};

// The NFS-e road: each request over the ids of the selection it was handed.
class RotaNFSeGravada : public edoc::IRotaNFSe {
public:
    explicit RotaNFSeGravada(QStringList& pedidos) : pedidos_(pedidos) {}

    void enviarLoteNFSe(db::Query& selecao) override { pedidos_ << QStringLiteral("envia ") + ids(selecao); }
    void resolverNFSe(db::Query& selecao) override { pedidos_ << QStringLiteral("resolve ") + ids(selecao); }
    void gerenciaReenvioemailsNFSe(db::Query& selecao) override { pedidos_ << QStringLiteral("reenvia email ") + ids(selecao); }
    void gerenciaEnvioemailsNFSe(db::Query& selecao) override { pedidos_ << QStringLiteral("email ") + ids(selecao); }
    // Export, print and PDF are recorded by the invoice number, unlike the requests above, which
    // use the ids of the selection. The date and the other texts are dropped, and the returned
    // string is empty.
    QString exportarXmlNFSe(const QDate&, const QString& numero, const QString&) override
    {
        pedidos_ << QStringLiteral("xml ") + numero;
        return {};
    }
    void imprimirNFSe(const QString& numero, const QString&, const QString&, const QString&) override { pedidos_ << QStringLiteral("imprime ") + numero; }
    QString baixarPdfNFSe(const QString& numero, const QString&, const QString&, const QString&) override
    {
        pedidos_ << QStringLiteral("pdf ") + numero;
        return {};
    }

private:
    static QString ids(db::Query& selecao) { return idsDaSelecao(selecao, QStringLiteral("id_nota_fiscal")); }
    QStringList& pedidos_;
};

// The MDF-e road: a cancellation answered with `codigoCancelamento`, the consult after a closing with
// `situacaoConsulta`.
class RotaMDFeGravada : public edoc::IRotaMDFe {
public:
    explicit RotaMDFeGravada(QStringList& pedidos) : pedidos_(pedidos) {}
    QString codigoCancelamento = QStringLiteral("135");
    QString situacaoConsulta = QStringLiteral("E");

    // The entry carries the last four characters of the key: the key chaveMDFeTeste builds for
    // number 31 ends in "0310", giving "consulta 31 0310" for id 31. The closing date and protocol
    // are filled in whatever `situacaoConsulta` holds, so a test that sets another situation still
    // receives them.
    core::TRetornoManager consultarMDFe(const QString& chave, double id) override
    {
        pedidos_ << QStringLiteral("consulta %1 %2").arg(qint64(id)).arg(chave.right(4));
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = situacaoConsulta;
        r.dataEncerramento = QStringLiteral("11/12/2026 18:00:00");
        r.protocoloEncerramento = QStringLiteral("958260000000002");
        return r;
    }
    core::TRetornoManager pedirResolucaoMDFe(double id, const QString&, const QString&, const core::TRetornoManager&) override
    {
        pedidos_ << QStringLiteral("resolve %1").arg(qint64(id));
        return {};
    }
    bool pedeCorrecaoDoResolvido() const override { return false; }
    void completarXmlMDFe(double, const core::TRetornoManager&) override {}
    // Only the situation is recorded, neither the id nor the flag; a default return leaves "aplica
    // " with nothing after it.
    void aplicarRetornoMDFe(const core::TRetornoManager& r, bool) override { pedidos_ << QStringLiteral("aplica ") + r.situacao; }
    void verificarEnvioMDFe() override {}
    bool umMDFePorPedido() const override { return true; }
    // Returns no results however many manifests were handed over, and the entry does not tell
    // which they were.
    std::vector<core::TRetornoManager> pedirEnvioMDFe(const std::vector<edoc::MDFeDoLote>&) override
    {
        pedidos_ << QStringLiteral("envio");
        return {};
    }
    core::TRetornoManager retornoEnvioMDFe(const edoc::MDFeDoLote&, const core::TRetornoManager& leitura) override { return leitura; }
    // "135" selects the registered message and any other code the duplicate rejection; the
    // protocol and date are the same in both cases.
    edoc::RespostaCancelamentoMDFe pedirCancelamentoMDFe(double id, const QString& justificativa) override
    {
        pedidos_ << QStringLiteral("cancela %1 %2").arg(qint64(id)).arg(justificativa);
        const bool cancelado = codigoCancelamento == QLatin1String("135");
        // The values are given by position, so their order must follow the declaration of
        // RespostaCancelamentoMDFe: protocol, code, message, date.
        return {QStringLiteral("958260000000001"), codigoCancelamento,
                cancelado ? QStringLiteral("Evento registrado e vinculado a MDF-e") : QStringLiteral("Rejeicao: Duplicidade de evento"),
                QStringLiteral("11/12/2026 10:15:00")};
    }
    void pedirEncerramentoMDFe(double id) override { pedidos_ << QStringLiteral("encerra %1").arg(qint64(id)); }

private:
    QStringList& pedidos_;
};

// The CT-e road: a cancellation answered with `codigoCancelamento` (its key told in the request).
class RotaCTeGravada : public edoc::IRotaCTe {
public:
    explicit RotaCTeGravada(QStringList& pedidos) : pedidos_(pedidos) {}
    QString codigoCancelamento = QStringLiteral("135");

    // The return is blank apart from its defaults: not even the id is copied into it, unlike the
    // consults of the NF-e and MDF-e roads.
    core::TRetornoManager consultarCTe(const QString&, double id) override
    {
        pedidos_ << QStringLiteral("consulta %1").arg(qint64(id));
        return {};
    }
    std::optional<core::TRetornoManager> pedirEnvioCTe(const edoc::TCTe& cte, const QString&) override
    {
        pedidos_ << QStringLiteral("envio %1").arg(qint64(cte.id_cte));
        return std::nullopt;
    }
    core::TRetornoManager retornoEnvioCTe(const edoc::TCTe&, const QString&, const core::TRetornoManager& leitura) override { return leitura; }
    // Hands back the consulted return unchanged, so resolving adds an entry but no new situation.
    core::TRetornoManager pedirResolucaoCTe(double id, const QString&, const core::TRetornoManager& consultado) override
    {
        pedidos_ << QStringLiteral("resolve %1").arg(qint64(id));
        return consultado;
    }
    void completarXmlCTe(double, const core::TRetornoManager&) override {}
    void aplicarSituacaoCTe(const core::TRetornoManager& r, bool) override { pedidos_ << QStringLiteral("aplica ") + r.situacao; }
    std::vector<core::TRetornoManager> pedirEnvioLoteCTe(const std::vector<edoc::TCTe>&) override
    {
        // A batch request fails with an exception instead of being recorded, so a workflow that
        // sends CT-e together does not pass unnoticed unless it catches the error.
        throw Error(QStringLiteral("um CT-e por pedido"));
    }
    core::TRetornoManager retornoLoteCTe(const edoc::TCTe&, const core::TRetornoManager& linha) override { return linha; }
    void cancelarCTeNoBanco(double id, const QString&, edoc::DadosCancelamentoNFe& dados) override
    {
        pedidos_ << QStringLiteral("banco %1 %2").arg(qint64(id)).arg(dados.justificativa);
    }
    edoc::RespostaCancelamentoCTe pedirCancelamentoCTe(const edoc::PedidoCancelamentoCTe& pedido) override
    {
        pedidos_ << QStringLiteral("cancela %1 %2").arg(qint64(pedido.id_cte)).arg(pedido.chave.right(4));
        edoc::RespostaCancelamentoCTe r;
        r.protocolo = QStringLiteral("323260000000901");
        r.codigo = codigoCancelamento;
        r.mensagem = codigoCancelamento == QLatin1String("135") ? QStringLiteral("Evento registrado e vinculado a CT-e")
                                                                 : QStringLiteral("Rejeicao: Duplicidade de evento");
        // Copies the message, so it has to come after the message is chosen.
        r.descricaoSituacao = r.mensagem;
        r.dataCancelamento = QStringLiteral("11/12/2026 10:15:00");
        return r;
    }
    // Only records the call; the answer passed by reference stays as pedirCancelamentoCTe built
    // it.
    void completarCancelamentoCTe(const edoc::PedidoCancelamentoCTe& pedido, edoc::RespostaCancelamentoCTe&) override
    {
        pedidos_ << QStringLiteral("completa %1").arg(qint64(pedido.id_cte));
    }

private:
    QStringList& pedidos_;
};

// The status road: the mode lists it is told, the forms by the box's text ("FS-DA" 5, "SVC-SP" 8, any
// other 1), contingency for any entry past the first, and the certificate notice it is told; each
// question recorded ("modos cte", "forma cte 2 SVC-SP", "certificado nfe", ...).
class RotaStatusGravada : public edoc::IRotaStatusEdoc {
public:
    explicit RotaStatusGravada(QStringList& pedidos) : pedidos_(pedidos) {}
    // The position of "FS-DA" matters: modosDe reports it as index 1, so a test that replaces this
    // list should keep that entry second.
    QStringList modos{QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-SP")};
    edoc::AvisoCertificadoEdoc aviso;

    edoc::ModosEmissaoEdoc modosNFe() override { return modosDe("nfe"); }
    edoc::ModosEmissaoEdoc modosCTe() override { return modosDe("cte"); }
    // A const method can still record because `pedidos_` is a reference: constness covers the
    // member, not the list it refers to.
    edoc::TFormaEmissao formaEmissaoNFe(int indice, const QString& texto) const override
    {
        pedidos_ << QStringLiteral("forma nfe %1 %2").arg(indice).arg(texto);
        return formaDe(texto);
    }
    std::optional<edoc::TFormaEmissao> formaEmissaoCTe(int indice, const QString& texto) const override
    {
        pedidos_ << QStringLiteral("forma cte %1 %2").arg(indice).arg(texto);
        return formaDe(texto);
    }
    // Decided by the position alone and without an entry: 0 is normal, 1 and 2 are contingency,
    // and -1, a combo box's index with nothing selected, counts as not in contingency.
    bool emContingenciaNFe(int indice) const override { return indice > 0; }
    bool emContingenciaCTe(int indice) const override { return indice > 0; }
    edoc::AvisoCertificadoEdoc avisoCertificado(const QString& tipo) override
    {
        pedidos_ << QStringLiteral("certificado ") + tipo;
        return aviso;
    }

private:
    edoc::ModosEmissaoEdoc modosDe(const char* tipo)
    {
        pedidos_ << QStringLiteral("modos ") + QLatin1String(tipo);
        edoc::ModosEmissaoEdoc m;
        m.lista.modos = modos;
        m.lista.indiceFSDA = 1;
        m.lista.rotuloContingencia = QStringLiteral("Situação SVC-SP");
        return m;
    }
    static edoc::TFormaEmissao formaDe(const QString& texto)
    {
        // The comparison is exact and ignores the position in the list, so "SVC-SP" gives 8
        // wherever it stands, while "svc-sp" or an empty text falls through to 1.
        const int codigo = texto == QLatin1String("FS-DA") ? 5 : texto == QLatin1String("SVC-SP") ? 8 : 1;
        return {qint16(codigo), texto, {}};
    }
    QStringList& pedidos_;
};

// The papers road: each action over the ids of the selection it was handed ("preview nfe 51",
// "xml mdfe 31 /pasta", "importado Imprimir 4567" with the key's end); the MDF-e export check answers `exportaMDFe`, the NFS-e printer `impressora`.
class PapeisGravados : public edoc::IPapeisEdoc {
public:
    explicit PapeisGravados(QStringList& pedidos) : pedidos_(pedidos) {}
    bool exportaMDFe = true;
    QString impressora = QStringLiteral("Fiscal Balcão");

    void previewNFe(db::Query& s) override { pedidos_ << QStringLiteral("preview nfe ") + nfe(s); }
    void previewCTe(db::Query& s) override { pedidos_ << QStringLiteral("preview cte ") + cte(s); }
    QString previewMDFe(db::Query& s) override
    {
        pedidos_ << QStringLiteral("preview mdfe ") + mdfe(s);
        return {};
    }
    void reenviaEmailsNFe(db::Query& s) override { pedidos_ << QStringLiteral("email nfe ") + nfe(s); }
    void reenviaEmailsCTe(db::Query& s) override { pedidos_ << QStringLiteral("email cte ") + cte(s); }
    void reenviaEmailsMDFe(db::Query& s) override { pedidos_ << QStringLiteral("email mdfe ") + mdfe(s); }
    // The selection is recorded before the answer, so the entry is there even when `exportaMDFe`
    // is false and the check refuses.
    bool verificaSelecaoExportaXmlMDFe(db::Query& s) override
    {
        pedidos_ << QStringLiteral("verifica xml mdfe ") + mdfe(s);
        return exportaMDFe;
    }
    // Both texts go into one arg call, which fills the two places in a single pass; a "%1" inside
    // the folder name is therefore not taken for a place to fill.
    void exportarXmlNFe(db::Query& s, const QString& pasta) override { pedidos_ << QStringLiteral("xml nfe %1 %2").arg(nfe(s), pasta); }
    void exportarXmlCTe(db::Query& s, const QString& pasta) override { pedidos_ << QStringLiteral("xml cte %1 %2").arg(cte(s), pasta); }
    void exportarXmlMDFe(db::Query& s, const QString& pasta) override { pedidos_ << QStringLiteral("xml mdfe %1 %2").arg(mdfe(s), pasta); }
    QString impressoraNFSe() const override
    {
        pedidos_ << QStringLiteral("impressora nfse");
        return impressora;
    }
    // The flag is not recorded, so two calls that differ only in it leave equal entries.
    void tratarDocumentoImportado(const QString& tipo, const edoc::DocumentoImportadoEdoc& documento, bool) override
    {
        pedidos_ << QStringLiteral("importado %1 %2").arg(tipo, documento.chave.right(4));
    }

private:
    static QString nfe(db::Query& s) { return idsDaSelecao(s, QStringLiteral("id_nota_fiscal")); }
    static QString cte(db::Query& s) { return idsDaSelecao(s, QStringLiteral("id_cte")); }
    static QString mdfe(db::Query& s) { return idsDaSelecao(s, QStringLiteral("ID_MDFE")); }
    QStringList& pedidos_;
};

// The manager's papers road replaced by a scripted one recording into `pedidos`.
template <class Gerenciador>
void trocaPapeis(Gerenciador& f, QStringList& pedidos)
{
    // Each call of the maker builds a new PapeisGravados with the default answers, and the test
    // gets no handle on it. To change `exportaMDFe` or `impressora`, a test has to call trocaRota
    // with a maker of its own. The list is captured by reference and must outlive the manager's
    // use of the maker.
    trocaRota(f, &edoc::RotasEdoc::papeis, [&pedidos]() -> std::unique_ptr<edoc::IPapeisEdoc> { return std::make_unique<PapeisGravados>(pedidos); });
}

} // namespace kavro::test
