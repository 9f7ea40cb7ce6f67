// How the import form's loading ends: loaded, a silent stop that keeps the form, a refusal shown
// to the clerk and a document the clerk declined, which both close the form.
#include "platform/ui/DialogService.h"
#include "xmlimport/CargaTelaImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QCoreApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

TEST(CargaTelaImportacao, eachEndOfTheLoadingKeepsOrClosesTheForm)
{
    const struct {
        const char* caso;
        std::function<void()> carrega;
        bool carregado;
        bool fechado;
        const char* mensagem;   // the error shown; null: none
    } casos[] = {
        {"carregado", [] {}, true, false, nullptr},
        {"parada silenciosa", [] { throw Abort(); }, false, false, nullptr},
        {"recusa do documento", [] { throw Error(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada.")); }, false,
         true, "CNPJ do Destinatário da Nota não confere com a Empresa selecionada."},
        {"o escriturário não continua", [] { throw ImportacaoRecusada(); }, false, true, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ui::ScopedScriptedDialogs dialogos;
        QDialog form;
        form.show();
        int fechou = 0;
        QObject::connect(&form, &QDialog::rejected, [&fechou] { ++fechou; });
        int aplicado = 0;
        EXPECT_EQ(carregaTelaImportacao(form, c.carrega, [&aplicado] { ++aplicado; }), c.carregado);
        EXPECT_EQ(aplicado, 1);
        EXPECT_EQ(fechou, 0);   // not while FormShow still runs
        QCoreApplication::processEvents();
        EXPECT_EQ(fechou, c.fechado ? 1 : 0);
        EXPECT_EQ(form.isVisible(), !c.fechado);
        QStringList vistos;
        for (const auto& m : dialogos.shown())
            vistos << m.text;
        EXPECT_EQ(vistos, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{});
    }
}

} // namespace
} // namespace kavro::test
