// The related-documents dialog opened from the invoice editor's buttons: the pages it shows, the
// inbound and outbound invoice pages with their searches and exits, the save of a whole load on an
// "NS" invoice as one unit of work.
#include "DocumentosReferenciadosTestSupport.h"

#include "inbound/vinculos/PesquisaDocumentosReferenciados.h"
#include "platform/db/StatementFaults.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;
using inbound::TF_Nota_Entrada_Detalhe_Novo;

namespace {

using Dialogo = TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

// Drives the dialog through the handlers its widgets use, then compares its fields, its messages
// and the rows of NOTA_ENTRADA_DOCUMENTOS with what should have been taken. The cases set the
// invoice's kind with tipoDocumentos before comDialogo opens the dialog, because the kind decides
// which pages a new row gets. The class adds nothing to the base fixture; it gives these cases a
// suite name of their own.
class DocumentosReferenciadosDialogo : public DocumentosReferenciadosDbTest {};

// Asks the tab's own visibility flag, because count() also includes the pages whose tab is hidden.
// The names come out in tab order, so an expected list must keep that order too.
QStringList paginasVisiveis(Dialogo& d)
{
    QStringList v;
    for (int i = 0; i < d.pc_Notas->count(); ++i)
        if (d.pc_Notas->isTabVisible(i))
            v << d.pc_Notas->widget(i)->objectName();
    return v;
}

// One invoice serves the whole table: four stored rows, one per TIPO, show that an existing row
// picks its page, and the new rows show that the invoice's kind picks it.
TEST_P(DocumentosReferenciadosDialogo, TheShowPicksThePagesByTheRowAndTheInvoiceKind)
{
    const int outra = insereNota({.numero = 9690, .fornecedor = 103});
    // Writes the row straight into the table with a single link column filled, `coluna`, so the
    // page can follow only from TIPO and that link and not from an earlier save.
    const auto documento = [&](int id, const char* tipo, const char* coluna, int valor) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO, %1)"
                            " VALUES (%2, %3, '%4', %5)")
                 .arg(QLatin1String(coluna))
                 .arg(id)
                 .arg(chave)
                 .arg(QLatin1String(tipo))
                 .arg(valor));
    };
    documento(9691, "E", "NOTA_ENTRADA_RELACIONADA", outra);
    documento(9692, "S", "NOTA_SAIDA_RELACIONADA", 9611);
    documento(9693, "R", "ID_NOTA_FISCAL_PRODUTOR", 9640);
    documento(9694, "P", "NP_NUMERO_NOTA_FISCAL_PRODUTOR", 77);
    // `paginas` must not be empty and its first entry must be the page expected in front, since
    // the loop compares the current page with first().
    const struct {
        const char* caso;
        int documento;   // 0: a new row
        const char* tipoNota;
        int rateioManual;
        QStringList paginas;
        bool grava, novo;
        QStringList travados;   // edits disabled
    } casos[] = {
        {"producer invoice row", 9693, nullptr, 0, {"TabNFP"}, true, true, {}},
        {"outbound row", 9692, nullptr, 0, {"ts_nota_saida"}, false, false, {"edt_romaneio_ns", "edt_numero_nota_ns"}},
        {"inbound row", 9691, nullptr, 0, {"ts_nota_entrada"}, true, false, {"edt_fornecedor_cliente_ne", "edt_numero_nota_ne"}},
        {"another row on an NP invoice", 9694, "NP", 0, {"TabNP"}, true, true, {}},
        {"new row", 0, nullptr, 0, {"TabNFP", "ts_nota_saida", "ts_nota_entrada"}, true, true, {}},
        {"new row, NE", 0, "NE", 1, {"ts_nota_entrada"}, true, true, {}},
        {"new row, NS", 0, "NS", 0, {"ts_nota_saida"}, true, true, {}},
        {"new row, RG", 0, "RG", 0, {"TabNFP"}, true, true, {}},
        {"new row, NP", 0, "NP", 0, {"TabNP"}, true, true, {}},
        {"new row, CT", 0, "CT", 0, {"TabCTe"}, true, true, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Set again for every case because the value stays on the invoice. The null kind writes
        // Null, so "new row" gets its three pages although the case before it left "NP".
        tipoDocumentos(c.tipoNota, c.rateioManual);
        comDialogo(c.documento, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
            EXPECT_EQ(paginasVisiveis(d), c.paginas);
            EXPECT_EQ(d.pc_Notas->currentWidget()->objectName(), c.paginas.first()) << "the page shown is the one offered";
            EXPECT_EQ(d.B_Grava->isEnabled(), c.grava);
            EXPECT_EQ(d.B_Novo->isEnabled(), c.novo);
            // The names must be object names of the dialog: findChild gives null for an unknown
            // one and the result is dereferenced.
            for (const QString& nome : c.travados) {
                EXPECT_FALSE(d.findChild<QWidget*>(nome)->isEnabled()) << nome.toStdString();
            }
            if (c.documento == 9691) {
                EXPECT_TRUE(d.DBEditValorRateio->isEnabled()) << "only the apportioned value changes";
            }
            // isVisibleTo asks whether the edit would show inside the dialog. Of the new rows,
            // "NE" alone has manual apportionment set to 1, so there alone the edit is expected.
            if (c.documento == 0) {
                EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).isNull());
                EXPECT_EQ(d.DBEditValorRateio->isVisibleTo(&d), c.rateioManual == 1);
            }
            // Drops the pending insert or edit, so the next case starts from the same stored rows.
            d.MainTable->cancel();
        });
    }
}

// The steps share one open dialog and build on each other: the search sets the party, the changed
// party empties the number, and the last number is looked up under the new party.
TEST_P(DocumentosReferenciadosDialogo, AnInboundInvoiceIsFoundByItsPartyOrThroughTheSearch)
{
    tipoDocumentos("NE");
    comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        // a number typed without a CNPJ finds nothing
        digita(d.edt_numero_nota_ne, "NUMERO_DOCUMENTO", 9601, [&] { d.edt_numero_nota_neEnter(nullptr); },
               [&] { d.edt_numero_nota_neExit(nullptr); });
        EXPECT_TRUE(d.nota_entrada_relacionada.isNull());
        EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("SERIE")).isNull());
        // the search offers neither cancelled, refused, this nor already related invoices, and fills the CNPJ
        QStringList oferecidas;
        // Must be queued before the click that opens the search; `oferecidas` stays empty until
        // that search runs.
        responde2("Sequencial", notaNE, &oferecidas);
        d.b_numero_nota_neClick(d.b_numero_nota_ne);
        EXPECT_TRUE(oferecidas.contains(QString::number(notaNE)));
        EXPECT_TRUE(oferecidas.contains(QString::number(notaClienteNE)));
        // One number for each reason to be left out: the invoice itself, situation 'C', situation
        // 'R', and the invoice already linked by row 9699.
        for (int fora : {chave, notaCancelada, notaRecusada, notaRelacionada}) {
            EXPECT_FALSE(oferecidas.contains(QString::number(fora))) << fora;
        }
        EXPECT_EQ(d.nota_entrada_relacionada.toInt(), notaNE);
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString(), QStringLiteral("33444555000181"));
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).asString(), QStringLiteral("TRANSPORTES SIMPLES"));
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asInteger(), 9601);
        // a changed CNPJ clears the document
        digita(d.edt_fornecedor_cliente_ne, "CODIGO_FORNECEDOR", QStringLiteral("77888999000181"),
               [&] { d.edt_fornecedor_cliente_neEnter(nullptr); }, [&] { d.edt_fornecedor_cliente_neExit(nullptr); });
        // Number 9601 belonged to the former party, so keeping it would pair one party's number
        // with another's CNPJ.
        EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).isNull());
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).asString(), QStringLiteral("CLIENTE SIMPLES"));
        // with the CNPJ, the typed number is found and saved
        digita(d.edt_numero_nota_ne, "NUMERO_DOCUMENTO", 9604, [&] { d.edt_numero_nota_neEnter(nullptr); },
               [&] { d.edt_numero_nota_neExit(nullptr); });
        // Invoice 9604 was inserted with client 201 and no supplier, so this also covers the
        // look-up by a client's CNPJ.
        EXPECT_EQ(d.nota_entrada_relacionada.toInt(), notaClienteNE);
        d.B_GravaClick(d.B_Grava);
        EXPECT_FALSE(d.isVisible());
    });
    // comDialogo cancels the editor's MainTable after the dialog, so finding the row here also
    // shows that it does not wait for the invoice itself to be saved.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                   " AND NOTA_ENTRADA_RELACIONADA = %2")
                        .arg(chave)
                        .arg(notaClienteNE)),
              1);
}

TEST_P(DocumentosReferenciadosDialogo, TheOutboundPageTakesOnlyWhatItsSearchOffers)
{
    tipoDocumentos("NS");
    comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        // a load of another carrier without invoices for the supplier is refused and cleared
        EXPECT_THROW(digita(d.edt_romaneio_ns, "SEQUENCIAL_ROMANEIO", 9630, [&] { d.edt_romaneio_nsEnter(nullptr); },
                            [&] { d.edt_romaneio_nsExit(nullptr); }),
                     Abort);
        // Load 9630 goes with carrier 1, whose entity is 1003, and its one invoice, 9631, is for
        // client 202, so nothing ties it to supplier 101. The whole list is compared, so a second
        // message would fail the check.
        EXPECT_EQ(mensagens(), QStringList{inbound::kMsgRomaneioNaoPertenceNS});
        EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).isNull());
        // without a load: the invoices of the supplier's carrier and its own; with one: the load and those under it
        QStringList semRomaneio, comRomaneio;
        // The Null choice cancels the search: this pass collects what is offered and takes
        // nothing.
        responde2("Sequencial", QVariant(), &semRomaneio);
        d.b_numero_nota_nsClick(d.b_numero_nota_ns);
        std::sort(semRomaneio.begin(), semRomaneio.end());
        // 9611 comes in through load 9610, whose carrier has supplier 101's entity, and 9621
        // through its own supplier 101 although another carrier takes it. 9612 is cancelled, and
        // 9613 and 9631 have neither tie.
        EXPECT_EQ(semRomaneio, (QStringList{"9611", "9621"}));
        digita(d.edt_romaneio_ns, "SEQUENCIAL_ROMANEIO", 9610, [&] { d.edt_romaneio_nsEnter(nullptr); },
               [&] { d.edt_romaneio_nsExit(nullptr); });
        responde2("Sequencial", 9613, &comRomaneio);
        d.b_numero_nota_nsClick(d.b_numero_nota_ns);
        std::sort(comRomaneio.begin(), comRomaneio.end());
        // Load 9613 names 9610 as its master, so its invoice joins the list, while 9621 under load
        // 9620 drops out.
        EXPECT_EQ(comRomaneio, (QStringList{"9611", "9613"}));
        EXPECT_EQ(d.nota_saida_relacionada.toInt(), 9613);
        // The load typed was 9610; taking an invoice of the load under it moves the field to that
        // invoice's own load. Invoice and load happen to share the number 9613.
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger(), 9613);
        EXPECT_EQ(d.txt_numero_documento_ns->text(), QStringLiteral("CONSUMIDOR FINAL"));
        // a number that matches nothing changes nothing
        d.edt_numero_nota_nsEnter(nullptr);
        d.MainTable->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).setAsFloat(55555);
        d.edt_numero_nota_nsExit(nullptr);
        // The link and the series of the invoice chosen before both survive the failed look-up.
        EXPECT_EQ(d.nota_saida_relacionada.toInt(), 9613);
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("SERIE")).asString(), QStringLiteral("1"));
        d.MainTable->cancel();
    });
    // a cancelled invoice typed by its number is not taken, and the editor's check refuses it
    comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
        // 96102 is the number of invoice 9612, which has situation 'C' and belongs to the accepted
        // load 9610, so the cancellation is what keeps it out.
        digita(d.edt_numero_nota_ns, "NUMERO_DOCUMENTO", 96102, [&] { d.edt_numero_nota_nsEnter(nullptr); },
               [&] { d.edt_numero_nota_nsExit(nullptr); });
        EXPECT_TRUE(d.nota_saida_relacionada.isNull());
        // Forgets the messages recorded so far, so that the comparison after the save sees that
        // save's message alone.
        dialogs->clear();
        EXPECT_THROW(d.B_GravaClick(d.B_Grava), Abort);
        EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Operação não permitida! Nota Fiscal Cancelada ou Denegada!")});
        d.MainTable->cancel();
    });
    // documentos() leaves row 9699 aside, so zero means that neither dialog stored anything.
    EXPECT_EQ(documentos(), 0);
}

// Repeats the same save with the fault moved one statement further each round, until a round in
// which it no longer fires. That last round is the undisturbed save, and its result is checked.
TEST_P(DocumentosReferenciadosDialogo, ALoadSavedOnAnNSInvoiceKeepsOnlyItsInvoicesAndAllOrNothing)
{
    tipoDocumentos("NS");
    // a statement failing anywhere in the save leaves neither the load's rows nor the clean-up, and the
    // dialog open; past the save's last statement it goes through
    for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE(n);
        bool disparou = false;
        bool fechou = false;
        comDialogo(0, [&](TF_Nota_Entrada_Detalhe_Novo&, Dialogo& d) {
            digita(d.edt_romaneio_ns, "SEQUENCIAL_ROMANEIO", 9610, [&] { d.edt_romaneio_nsEnter(nullptr); },
                   [&] { d.edt_romaneio_nsExit(nullptr); });
            {
                // Armed after the load is typed and gone before the cancel, so n counts statements
                // of the save and not those of the look-up or of the editor's closing.
                db::ScopedStatementFault falha(db(), n);
                // The kind of exception does not matter here; the round is judged by fired(), the
                // dialog's visibility and the stored rows.
                try {
                    d.B_GravaClick(d.B_Grava);
                } catch (...) {
                }
                disparou = falha.fired();
            }
            // Read inside the callback, while the dialog's state is still the one the save left.
            fechou = !d.isVisible();
            if (d.MainTable->editing())
                d.MainTable->cancel();
        });
        if (!disparou) {
            EXPECT_TRUE(fechou);
            EXPECT_EQ(documentos(), 2);
            // The save replaces the load's entry by its invoices, so no row without an outbound
            // invoice may remain beside the two counted above.
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                           " AND NOTA_SAIDA_RELACIONADA IS NULL")
                                .arg(chave)),
                      0);
            // Proves that at least the faults at statements 1, 2 and 3 were hit, so a save of
            // fewer statements cannot pass unnoticed.
            EXPECT_GT(n, 3);
            return;
        }
        EXPECT_FALSE(fechou);
        // Also the starting condition of the next round: a leftover row would spoil the final
        // count of 2.
        EXPECT_EQ(documentos(), 0);
    }
    ADD_FAILURE() << "the save never went through";
}

KAVRO_DB_TEST_SUITE(DocumentosReferenciadosDialogo);

} // namespace
