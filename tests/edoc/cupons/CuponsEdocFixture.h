/*
 * Sets up one company, one terminal and a fake HTTP service so that a coupon can go from a
 * database row to a service reply and back. SetUp writes the parameter rows with the port of the
 * service held as a member, then gives that service the matching credentials and a reader for the
 * coupons it receives. A test places a coupon in the table, in the service or in both, runs an
 * operation and compares the row with the recorded requests. The rows must exist before the
 * parameters are loaded from them.
 */
#pragma once
// What the coupon tests start from: the SAT world, company 5's point-of-sale parameters pointing at the
// fiscal-document service's face (homologation, layout 4.00, delimiter "|"), terminal 51 printing by
// the service, the face's intake of the coupon TX2; coupons of company 5 by key, and the requests seen.
#include "FakeEdocService.h"
#include "SatTestSupport.h"
#include "ScopedSettings.h"

#include "edoc/cupons/CuponsEdoc.h"
#include "edoc/simulator/LoteTx2.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <memory>

namespace kavro::test {

// A coupon key of company 5's CNPJ: model 65, series 1, the number and the emission type at the 35th place.
inline QString chaveCupomTeste(int numero, QChar tipoEmissao = QLatin1Char('1'))
{
    // 30 fixed digits, 4 for the number and 1 for the emission type put that type at place 35, and
    // 9 closing digits bring the key to 44. Number 6901 fills the nine-digit number field as
    // 000006901. Keep the number below 10000, or the later places shift. The tail is joined after
    // arg() because "%1" followed by a digit would be read as another marker, such as %11.
    return QStringLiteral("352612556667770001816500100000%1").arg(numero, 4, 10, QLatin1Char('0')) + tipoEmissao
        + QStringLiteral("123456780");
}

inline const edoc::TFormaEmissao kNormalCupom{1, QStringLiteral("Normal"), QString()};

class CuponsEdocDb : public MundoSatDbTest {
protected:
    void SetUp() override
    {
        MundoSatDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it is tested again
        // before any row is inserted.
        if (IsSkipped())
            return;
        exec(QStringLiteral("INSERT INTO KAVRO_PDV.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFCE, VERSAO_XML, VERSAO_XML_NFCE, EDOC_HOST,"
                            " EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA)"
                            " VALUES (5, 2, '4.00', '4.00', 'http://127.0.0.1', '%1', 'PDVGRUPO', 'pdv', 'Segredo#5', '|',"
                            " ' Sem internet ; Queda da SEFAZ;; ')")
                 .arg(servico.porta()));
        exec("INSERT INTO KAVRO_PDV.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (5, 'Frigorifico Cupom', '55.666.777/0001-81')");
        exec("INSERT INTO KAVRO_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, NFCE_IMPRESSORA, FORMA_IMPRESSAO, SERIE_NOTA)"
             " VALUES (51, 5, 'Balcão 1', 'E', '1')");
        exec("INSERT INTO KAVRO_PDV.PARAMETROS_VENDA (CODIGO_EMPRESA, SERIE) VALUES (5, '2')");
        servico.defineCredenciais(QStringLiteral("55666777000181"), QStringLiteral("PDVGRUPO"), QStringLiteral("pdv"), QStringLiteral("Segredo#5"));
        // The reader runs inside the service's handling of a send. Text that leLoteTx2 refuses, or
        // a batch with no document, gives an empty CupomLido instead of letting an exception leave
        // the callback.
        servico.ligaLeituraCupom([](const QString& tx2) {
            FakeEdocService::CupomLido lido;
            try {
                const auto lote = edoc::simulador::leLoteTx2(tx2);
                if (!lote.documentos.empty())
                    lido = {lote.documentos.front().chave, lote.documentos.front().numero, lote.documentos.front().serie};
            } catch (const std::exception&) {
            }
            return lido;
        });
    }

    void cupom(int id, const QString& situacao, const QString& chave, const QString& extra = {})
    {
        // The id serves as the coupon number too. An empty key is stored as NULL, so the quotes
        // are added here and not in the SQL text.
        exec(QStringLiteral("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, CPF, SITUACAO,"
                            " CHAVE_ACESSO, CRIACAO_DATA, DATA_EMISSAO) VALUES (%1, 5, 51, %1, '1', '00000000000', '%2', %3,"
                            " '2026-12-17 08:00:00', '2026-12-17 08:00:00')")
                 .arg(id)
                 .arg(situacao, chave.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + chave + QLatin1Char('\'')));
        // extra is the bare SET list, such as "TIPO_NOTA = 'NFE'"; the WHERE is added here.
        if (!extra.isEmpty())
            exec(QStringLiteral("UPDATE KAVRO_PDV.CUPOM SET %1 WHERE ID_CUPOM = %2").arg(extra).arg(id));
    }

    // A coupon the service already holds.
    void noServico(const QString& chave, const QString& situacao, const QString& motivo = QStringLiteral("Autorizado o uso da NF-e"))
    {
        FakeEdocService::Cupom c;
        c.chave = chave;
        c.tipo = QStringLiteral("nfce");
        c.situacao = situacao;
        c.cstat = situacao == QLatin1String("AUTORIZADA") ? QStringLiteral("100") : QStringLiteral("0");
        c.motivo = motivo;
        c.protocolo = QStringLiteral("135260000099");
        c.dtAutorizacao = QStringLiteral("17/12/2026 09:00:00");
        c.xml = QStringLiteral("<nfeProc><NFe/></nfeProc>");
        servico.registraCupom(c);
    }

    std::unique_ptr<edoc::CuponsEdoc> cupons(edoc::TOrigemEnvio_Log origem = edoc::TOrigemEnvio_Log::oePDV)
    {
        edoc::ContextoCuponsEdoc c;
        c.conexaoPontoVenda = db();
        c.ambiente = QStringLiteral("H");
        auto u = std::make_unique<edoc::CuponsEdoc>(std::move(c));
        // Loads the rows SetUp wrote, so a test that changes them must do it before this call or
        // load again.
        u->setarParametrosEDocNFCe(5, edoc::TTipoConexao::tcDBE, 51, origem);
        return u;
    }

    // The first row as text, or an empty string when the query finds none.
    QString valor(const QString& sql) { return linhas(sql).value(0); }
    QString situacao(int id) { return valor(QStringLiteral("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(id)); }

    // METHOD path, in order.
    QStringList pedidos() const
    {
        QStringList out;
        for (const PedidoHttp& p : servico.pedidos())
            out << QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho;
        return out;
    }

    ui::ScopedScriptedDialogs dialogos;
    ui::ScopedRecordingDesktop desktop;
    FakeEdocService servico;
    edoc::FitaCupomDocumento fita;
};

} // namespace kavro::test
