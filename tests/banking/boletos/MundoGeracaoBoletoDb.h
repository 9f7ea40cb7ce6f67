#pragma once
// The world of the slip generation tests: the slip-form world with the slip form made, a recording
// slip output, desktop and e-mail composer installed, a fiscal-document manager as a recording
// fake, and the e-mail set-up of company 81 (sender, text, the client's three financial addresses;
// the second client has none).
#include "MundoBoletoDb.h"

#include "FakeNotificacao.h"
#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "banking/print/gbSaidaBoleto.h"
#include "framework/widgets/FramedForm.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <vector>

namespace kavro::banking::boletos::testes {

// A fiscal-document manager as the slip form it drives sees it, recording its log lines.
struct GerenciadorGravado : ui::ProgressSink {
    bool nfe = false, nfse = false;
    QStringList log;
    std::vector<QColor> cores;
    void report(const QString& texto, const QColor& cor) override
    {
        log << texto;
        cores.push_back(cor);
    }
    // What the manager hands the form.
    GerenciadorBoleto boleto() { return {*this, nfe, nfse}; }
};

// Records what the slip outputs are asked to do; its printers are given.
class SaidaBoletoGravada : public SaidaBoleto {
public:
    QStringList impressoras;
    std::vector<int> visualizados;      // page counts
    std::vector<QString> impressos;     // printer of each print
    void Visualizar(const report::Document& d) override { visualizados.push_back(d.pageCount()); }
    void Imprimir(const report::Document&, const QString& impressora) override { impressos.push_back(impressora); }
    QStringList Impressoras() const override { return impressoras; }
};

class MundoGeracaoBoletoDb : public MundoBoletoDb {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores a slip of the title (a one-page PDF with the text) as the run would have.
    void guardaBoleto(double titulo, const QString& texto) const;
    // The stored slips: "title|origin|file name starts Tit|PDF", by key.
    QStringList boletos() const;
    // The pages of the merged file the desktop was asked to print or open; -1 when none.
    int paginasImpressas() const;

    framework::FormPtr<TF_eDocImpressaoBoleto> form_;
    SaidaBoletoGravada saida;
    ui::ScopedRecordingDesktop desktop;
    std::unique_ptr<test::FakeNotificacao> notificacao;
};

} // namespace kavro::banking::boletos::testes
