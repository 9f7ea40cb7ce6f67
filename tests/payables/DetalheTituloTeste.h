#pragma once
// The detail form of the payable titles over the test database: user JOAO with an employee row that
// sees every title and may delete occurrences, company 1 allowed to change titles, the list form
// made by its factory; `mostra` opens a title in the detail form for a change and runs a step while
// it is open.
#include "TitulosPagarTeste.h"

#include "framework/widgets/FormFactory.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/DialogService.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kavro::test {

class DetalheTituloTeste : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        if (IsSkipped())
            return;
        payables::registraTitulosPagar();
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR, PERMITE_EXCLUIR_OCORRENCIA)"
             " VALUES (1, 'João', 'JOAO', 1, 1)");
        exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ALTERA_TITULO_PAGAR) VALUES (1, 1)");
        titulos = framework::FormFactory<payables::ITitulo_Pagar>::create();
        formLista = dynamic_cast<payables::TF_Titulo_Pagar*>(titulos.get());
        detalhe = &formLista->detalhe();
    }

    // The list holds title `chave` alone; the detail form shows it for a change, `durante` runs
    // while it is open, then it is closed without saving.
    void mostra(double chave, const std::function<void()>& durante)
    {
        db::Query& q = formLista->Q_TituloPagarLista;
        q.close();
        q.paramByName("chave").setAsFloat(chave);
        q.paramByName("empresa").setAsFloat(0);
        q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
        for (const char* s : {"aberto", "liquidado", "vencido"})
            q.paramByName(QString::fromLatin1(s)).setAsString(QStringLiteral("S"));
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            durante();
            if (d.isVisible()) {
                dialogos.answer(ui::Button::No);
                d.reject();
            }
            return d.result();
        });
        detalhe->AtivaOuDesativa = 1;
        detalhe->AlteraRegistro(q);
    }

    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<payables::ITitulo_Pagar> titulos;
    payables::TF_Titulo_Pagar* formLista = nullptr;
    payables::TF_Titulo_Pagar_Detalhe* detalhe = nullptr;
};

} // namespace kavro::test
