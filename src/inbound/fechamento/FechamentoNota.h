#pragma once
// The one command that closes ("&Fechar Nota") or reopens ("&Reabrir Nota") an inbound invoice, in
// its order of steps: the key's situation at the tax authority and the recipient's confirmation, the
// divergence console, the returned goods' weight, the accounting-API and automatic-origin locks, the
// return invoice and the return lots, finished inventories, then the divergence evaluation (close) or
// the tax assessments, the titles' observation, the receptions and the approved titles (reopen), and
// the save. Everything but the tax authority's answers is one unit of work with the save; after its
// commit the screen's refresh follows, and a failure there says what was kept (db::FollowUps).
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kavro::inbound {

// What the command needs of the invoice editor; the names are the editor's own.
class IEditorFechamentoNota {
public:
    virtual ~IEditorFechamentoNota() = default;
    // The caption of b_conferir_nota: "&Fechar Nota" closes, anything else reopens.
    virtual QString captionConferirNota() const = 0;
    virtual void setTipo_Operacao(const QString& tipo) = 0;
    virtual void setEnviaWebHooks(const QString& envia) = 0;
    // vNotaGeradaImportacaoXML and the invoice key the import gives.
    virtual bool notaGeradaImportacaoXml() const = 0;
    virtual double SequenceNotaEntradaImportacao() const = 0;
    // encontrouDivergencia := True (import mode records instead of stopping).
    virtual void setEncontrouDivergencia() = 0;
    // The browse form's utiliza_console_divergencia of the company.
    virtual int utilizaConsoleDivergencia() const = 0;
    // GroupBox6 "Boletim Ocorrência" is visible; Q_BO has rows; GRB_RegraFinanceira is visible; an
    // item of cxDB_RegraFinanceira is chosen.
    virtual bool boletimOcorrenciaVisivel() const = 0;
    virtual bool possuiBoletinsOcorrencia() const = 0;
    virtual bool regraFinanceiraVisivel() const = 0;
    virtual bool regraFinanceiraEscolhida() const = 0;
    // The invoice's automatic tax lines were made again: the taxes tab shows them.
    virtual void mostraTributacao() = 0;
    // The divergence evaluation of the save: the row becomes "D", "V" or "F" ("F" sets EnviaWebHooks "S").
    virtual void avaliaDivergencias() = 0;
    // The edit base form's save (the commit hook posts the webhook).
    virtual void Grava() = 0;
    // After the command: the physical-receipt datasets, the screen lock, the rural property check,
    // the active page, b_baixar, the key panel and the transport panel.
    virtual void reabreRecepcaoFisica() = 0;
    virtual void ativaDesativaTela(bool ativa) = 0;
    virtual void verificaPropriedadeRural() = 0;
    virtual void atualizaPaginaAtiva() = 0;
    virtual void habilitaBaixar(bool habilitado) = 0;
    virtual void configuraConsultaSefaz() = 0;
    virtual void configuraPainelTransporte() = 0;
};

// What the clerk is told once a close or a reopen is saved: the invoice's number and the
// situation it was left in (`descricao`, or the letter when it has none).
QString avisoComandoNota(bool fechamento, const QString& numero, const QString& situacao, const QString& descricao);

class FechamentoNota {
public:
    // `nota` is the browse form's Q_Nota_Entrada on the invoice.
    FechamentoNota(db::Query& nota, IEditorFechamentoNota& editor) : nota_(nota), editor_(editor) {}

    // Runs the close or the reopen as one unit of work (inside a caller's unit, as part of it); a
    // refusal rolls it back, then shows its message and aborts (kavro::Abort); an error of a
    // service or of the save rolls it back and passes on. After its own commit the screen's refresh
    // and `aposCommit` (the editor's own steps) follow it: a failure there raises db::FollowUpError,
    // saying the invoice was saved with its new situation and which step did not run.
    void b_conferir_notaClick(const std::function<void()>& aposCommit = {});
    // The command the button's caption asks for is the close ("&Fechar Nota").
    bool fechamento() const;

    // The financial rule of a return invoice must be chosen (import mode records the problem).
    void verificaRegraFinanceira();

    // The tax authority's situation found by the last close ("", "AUTORIZADA", "CANCELADA").
    const QString& situacaoSefaz() const { return situacaoSefaz_; }

private:
    void executaComando();
    void atualizaTela();
    // What the command's commit kept, for the message of a failing step after it.
    QString textoGravado(bool fechamento) const;
    void verificaSituacaoSefaz(double sequencial);
    void verificaConsoleDivergencia(double sequencial);
    void grava();
    QVariant valor(const char* campo) const;
    QString texto(const char* campo) const;
    void poeEmEdicao();

    db::Query& nota_;
    IEditorFechamentoNota& editor_;
    QString situacaoSefaz_;
};

} // namespace kavro::inbound
