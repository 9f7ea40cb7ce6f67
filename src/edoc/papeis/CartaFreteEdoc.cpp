/*
 * Prints the freight letters of the selected CT-e and the fuelling orders of their trips, and
 * starts the entry notes of the letters. The selection is split through CLAUSULA_IN lists into
 * letters still to be printed and letters already printed; two queries that differ only in their
 * list read them, fill calculated fields per record and feed a report of three copies per page.
 * New letters are recorded as issued and then printed, while printed ones go through the reprint
 * control. The two queries stay open after a print, and the entry-note step works on what they
 * hold, so it has to follow the print.
 */
#include "edoc/papeis/CartaFreteEdoc.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/FORMATA_CNPJ.h"
#include "edoc/papeis/RelatoriosEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Sequences.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QColor>

namespace kavro::edoc {
namespace {

const QString kBaseCartaFrete = QStringLiteral("Data_Base");
// The list of letters already printed. previewAbastecimentoViagem reuses it for its own selection,
// and sqlAbastecimentoViagem has the 5 written in its text, so a change here must be made there
// too.
constexpr int kChaveImpressaCartaFrete = 5;
// The list of letters not yet printed; it must differ from the other key, or both queries would
// read the same CT-e.
constexpr int kChaveNovaCartaFrete = 6;
const QString kMoedaCartaFrete = QStringLiteral("#,0.00;-#,0.00");

// Absent column and null both count as 0, which lets the sums below run over incomplete rows and
// lets the same reader serve the caller's selection and the queries of this class.
double numeroCartaFrete(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// An absent column gives an empty string instead of an error.
QString textoCartaFrete(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

// Fills the calculated fields of the current record. It runs two further queries per call, for the
// invoices and for the vehicles, and expects the fields preparaCartaFrete has added; fieldByName
// is used for writing, so the names must match that list.
void calculaCartaFrete(db::Query& q)
{
    auto define = [&](const char* nome, const QVariant& v) { q.fieldByName(QLatin1String(nome)).setValue(v); };
    // Series and number are joined as text and only then made a number: series "1" and number
    // "4567" give "14567", padded to "0000000014567", stored as 14567. Both empty give 0.
    define("numero_carta_frete", QString(textoCartaFrete(q, "serie").trimmed() + textoCartaFrete(q, "numero_documento").trimmed())
                                     .rightJustified(13, u'0').toDouble());
    define("emitente_logradouro_completo", textoCartaFrete(q, "emitente_logradouro") + QStringLiteral(" - ") + textoCartaFrete(q, "emitente_numero"));
    define("emitente_cep_completo", textoCartaFrete(q, "emitente_cep") + QStringLiteral(" - ") + textoCartaFrete(q, "emitente_cidade")
                                        + QStringLiteral(" - ") + textoCartaFrete(q, "emitente_numero"));
    define("emitente_cnpj_formatado", dbpackages::FORMATA_CNPJ(q.fieldByName("emitente_cnpj").value()));
    define("quantidade", textoCartaFrete(q, "quantidade_carga") + QLatin1Char(' ') + textoCartaFrete(q, "tipo_medida_carga"));
    // What is left of the subcontracted total once the withholdings, the advance, the toll and the
    // insurance are taken off. With a total of 1000, INSS 110, SEST/SENAT 25, advance 300, toll 0,
    // IRRF 15 and insurance 50, the balance is 500. A null part counts as 0, and the result may be
    // negative.
    define("saldo_receber", numeroCartaFrete(q, "total_subcontratacao") - numeroCartaFrete(q, "valor_INSS") - numeroCartaFrete(q, "valor_SistSenat")
                                - numeroCartaFrete(q, "subcontratado_adiantamento") - numeroCartaFrete(q, "valor_pedagio")
                                - numeroCartaFrete(q, "valor_IRRF") - numeroCartaFrete(q, "valor_seguro"));
    // The invoices the CT-e carries: the number, or characters 26 to 34 of the NF-e key.
    db::Query notas(kBaseCartaFrete);
    // The invoices are reached through every order of the CT-e, not only the single one the main
    // query picks, so the list covers the whole load.
    notas.sql() << "SELECT n.numero_documento, n.chave_acesso FROM kavro_mat.nota_saida ns"
                << "  JOIN kavro_nfe.nota_fiscal n ON n.id_nota_fiscal = ns.id_nota_fiscal"
                << " WHERE ns.sequencial_pedido IN (SELECT vp.sequencial_pedido FROM kavro_fis.cte_viagem_pedido vp WHERE vp.id_cte = :id_cte)"
                << " ORDER BY n.numero_documento";
    notas.paramByName("id_cte").setAsFloat(numeroCartaFrete(q, "id_cte"));
    notas.open();
    QStringList numeros;
    for (; !notas.eof(); notas.next()) {
        const QString numero = notas.field(0).asString().trimmed();
        // In the 44-digit key the state, year and month, CNPJ, model and series fill the first 25
        // characters, and the invoice number the next 9; mid counts from 0, hence 25. A number
        // taken from the key keeps its leading zeros ("000001234").
        numeros << (numero.isEmpty() ? notas.field(1).asString().mid(25, 9) : numero);
    }
    define("nota_fiscal", numeros.join(QLatin1Char(',')));
    // The trip's four vehicles.
    db::Query veiculos(kBaseCartaFrete);
    // The brand falls back to the first 30 characters of the equipment's description when the
    // asset has no registered brand. The order column decides which vehicle lands in which slot of
    // the letter.
    veiculos.sql() << "SELECT e.codigo_equipamento, COALESCE(m.descricao, SUBSTR(e.descricao, 1, 30)) marca, e.numero_placa, e.uf_placa"
                   << "  FROM kavro_fis.cte_viagem_veiculo vv"
                   << "  JOIN kavro_fro.equipamento e ON e.codigo_equipamento = vv.codigo_equipamento"
                   << "  LEFT JOIN kavro_fis.bem b ON b.id_bem = e.id_bem"
                   << "  LEFT JOIN kavro_fis.marca_bem m ON m.id_marca_bem = b.id_marca_bem"
                   << " WHERE vv.id_cte_viagem = :viagem ORDER BY vv.ordem";
    veiculos.paramByName("viagem").setAsFloat(numeroCartaFrete(q, "id_cte_viagem"));
    veiculos.open();
    // Four slots are written whatever the trip has: with two vehicles, slots 3 and 4 are set to
    // null, and a fifth vehicle is left out. The first slot's fields have no suffix (placa,
    // placa2, placa3, placa4), the naming preparaCartaFrete and copiaCartaFrete also follow.
    for (int i = 1; i <= 4; ++i) {
        const bool tem = !veiculos.eof();
        const QString n = i == 1 ? QString() : QString::number(i);
        q.fieldByName(QStringLiteral("codigo_veiculo") + n).setValue(tem ? veiculos.field(0).value() : QVariant());
        q.fieldByName(QStringLiteral("marca") + n).setValue(tem ? veiculos.field(1).value() : QVariant());
        q.fieldByName(QStringLiteral("placa") + n).setValue(tem ? veiculos.field(2).value() : QVariant());
        q.fieldByName(QStringLiteral("cidade_placa") + n).setValue(QVariant());
        q.fieldByName(QStringLiteral("uf_placa") + n).setValue(tem ? veiculos.field(3).value() : QVariant());
        // Advancing only while a row exists keeps the cursor at the end for the remaining empty
        // slots.
        if (tem)
            veiculos.next();
    }
}

// The three watermark labels and the header elements of one copy.
const char* const kBlocosEmitente[] = {"ppLogoEmpresa", "emitente_razao_social", "emitente_cnpj", "emitente_ie", "emitente_endereco",
                                      "emitente_cep"};

// Draws one copy into the shared band. Every vertical position is relative to `y0`, so the same
// layout serves the three copies; an element placed without `y0` would land on the first copy.
// `largura` is the printable width, from which the right-hand fields take what is left of the
// line.
void copiaCartaFrete(report::Band& d, double y0, int via, double largura, const TextosCartaFrete& textos, const OpcoesCartaFrete& opcoes,
                     const std::optional<QImage>& logo, bool exibeEmitente)
{
    // The logo's name runs "ppLogoEmpresa", "ppLogoEmpresa1", "ppLogoEmpresa2" for copies 1 to 3,
    // while the notice and the watermark further down carry the copy's own number (1 to 3).
    const QString sufixo = via == 1 ? QString() : QString::number(via - 1);
    const QFont pequena = fonteRelatorioEdoc(5.5);
    auto rotulo = [&](double x, double y, double w, const QString& t) { d.addText(QRectF(x, y0 + y, w, 3), t).setFont(pequena); };
    // Returns the element so that the caller can replace the font or the alignment; the 6.5 font
    // set here is only the default.
    auto campo = [&](double x, double y, double w, const char* f, const QString& formato = {}) -> report::TextElement& {
        auto& e = d.addField(QRectF(x, y0 + y, w, 3.6), QLatin1String(f), formato);
        e.setFont(fonteRelatorioEdoc(6.5));
        return e;
    };
    // A label with its amount 2.6 below it. The cells drawn by hand in the same rows repeat that
    // offset (54.5 and 57.1, 61 and 63.6), so a change here has to be carried to them.
    auto valor = [&](double x, double y, double w, const QString& r, const char* f) {
        rotulo(x, y, w, r);
        campo(x, y + 2.6, w, f, kMoedaCartaFrete).setAlignment(Qt::AlignRight);
    };
    // Without the issuer the space stays blank and nothing moves up, which keeps the other blocks
    // in place on preprinted or plain paper alike.
    if (exibeEmitente) {
        if (logo && !logo->isNull())
            d.addImage(QRectF(0, y0, 22, 12), *logo).name = QStringLiteral("ppLogoEmpresa") + sufixo;
        campo(24, 0, 80, "emitente_razao_social").setFont(fonteRelatorioEdoc(7.5, true));
        rotulo(24, 4, 10, QStringLiteral("CNPJ"));
        campo(34, 4, 40, "emitente_cnpj_formatado");
        rotulo(74, 4, 16, QStringLiteral("Inscr. Estadual"));
        campo(90, 4, 30, "emitente_ie");
        rotulo(24, 7.5, 12, QStringLiteral("Endereço"));
        campo(36, 7.5, 80, "emitente_logradouro_completo");
        rotulo(24, 11, 8, QStringLiteral("CEP"));
        campo(32, 11, 80, "emitente_cep_completo");
    }
    // An empty title adds no element; documentoCartaFrete clears it when the header is to be left
    // out. The line below it exists only for letters with a CIOT registration.
    if (!textos.titulo.isEmpty())
        d.addText(QRectF(120, y0, 50, 5), textos.titulo).setFont(fonteRelatorioEdoc(9, true)).name = QStringLiteral("lblTituloCartaFrete");
    if (!textos.rodoviario.isEmpty())
        d.addText(QRectF(120, y0 + 4.5, 50, 4), textos.rodoviario).setFont(fonteRelatorioEdoc(7, true));
    // Each copy has its own notice; with a CIOT registration textosCartaFrete makes the three
    // equal.
    const QString memo = via == 1 ? textos.memo1 : via == 2 ? textos.memo2 : textos.memo3;
    auto& aviso = d.addText(QRectF(120, y0 + 8.5, largura - 120, 9), memo);
    aviso.setFont(fonteRelatorioEdoc(5.5, true));
    aviso.setWordWrap();
    aviso.name = QStringLiteral("memoAviso") + QString::number(via);
    rotulo(172, 0, 8, QStringLiteral("Nº"));
    campo(178, 0, largura - 178, "numero_carta_frete", QStringLiteral("#0"));
    rotulo(172, 3.5, 10, QStringLiteral("Viagem"));
    campo(182, 3.5, largura - 182, "id_cte_viagem", QStringLiteral("#0"));
    rotulo(0, 14, 20, QStringLiteral("Emissão"));
    campo(20, 14, 25, "data_emissao", QStringLiteral("dd/mm/yyyy"));
    rotulo(48, 14, 16, QStringLiteral("Chave CT-e"));
    campo(64, 14, 90, "chave_acesso");
    rotulo(0, 18, 25, QStringLiteral("Cliente Pagador"));
    campo(25, 18, 110, "tomador_razao_social");
    // Driver and owner.
    rotulo(0, 22, 20, QStringLiteral("MOTORISTA"));
    campo(20, 22, 70, "motorista_nome");
    rotulo(92, 22, 10, QStringLiteral("CPF"));
    campo(102, 22, 30, "motorista_cpf");
    rotulo(134, 22, 10, QStringLiteral("Fone"));
    campo(144, 22, largura - 144, "motorista_fone");
    rotulo(0, 25.5, 10, QStringLiteral("CNH"));
    campo(10, 25.5, 30, "motorista_cnh");
    rotulo(42, 25.5, 8, QStringLiteral("RG"));
    campo(50, 25.5, 30, "motorista_rg");
    rotulo(82, 25.5, 14, QStringLiteral("Cidade"));
    campo(96, 25.5, 40, "motorista_cidade");
    rotulo(138, 25.5, 18, QStringLiteral("Validade CNH"));
    campo(156, 25.5, 20, "motorista_validade_cnh", QStringLiteral("dd/mm/yyyy"));
    campo(178, 25.5, largura - 178, "motorista_uf");
    rotulo(0, 29, 22, QStringLiteral("PROPRIETÁRIO"));
    campo(22, 29, 70, "subcontratado_nome");
    rotulo(94, 29, 14, QStringLiteral("Endereço"));
    campo(108, 29, largura - 108, "subcontratado_endereco");
    rotulo(0, 32.5, 10, QStringLiteral("Fone"));
    campo(10, 32.5, 30, "subcontratado_fone");
    rotulo(42, 32.5, 18, QStringLiteral("CNPJ/CPF"));
    campo(60, 32.5, 35, "subcontratado_cpf_cnpj");
    rotulo(97, 32.5, 12, QStringLiteral("Cidade"));
    campo(109, 32.5, 40, "subcontratado_cidade");
    rotulo(151, 32.5, 16, QStringLiteral("Inscr./RG"));
    campo(167, 32.5, 20, "subcontratado_rg_inscricao");
    campo(188, 32.5, largura - 188, "subcontratado_uf");
    // Vehicles.
    for (int i = 0; i < 4; ++i) {
        // The loop counts from 0 but the fields from 1, with no suffix on the first: i = 0 reads
        // "placa", i = 1 reads "placa2".
        const QString n = i == 0 ? QString() : QString::number(i + 1);
        // Each vehicle takes a quarter of the width: the plate on the first line, the brand and an
        // 8-wide state on the second.
        const double x = i * (largura / 4);
        rotulo(x, 36, 12, QStringLiteral("Placa"));
        d.addField(QRectF(x + 10, y0 + 36, largura / 4 - 10, 3.6), QStringLiteral("placa") + n).setFont(fonteRelatorioEdoc(6.5));
        d.addField(QRectF(x, y0 + 39.5, largura / 4 - 8, 3.6), QStringLiteral("marca") + n).setFont(fonteRelatorioEdoc(6.5));
        d.addField(QRectF(x + largura / 4 - 8, y0 + 39.5, 8, 3.6), QStringLiteral("uf_placa") + n).setFont(fonteRelatorioEdoc(6.5));
    }
    // Goods.
    rotulo(0, 43.5, 20, QStringLiteral("Natureza"));
    campo(20, 43.5, 60, "produto_predominante");
    rotulo(82, 43.5, 12, QStringLiteral("Valor"));
    campo(94, 43.5, 30, "valor_total_carga", kMoedaCartaFrete);
    rotulo(126, 43.5, 18, QStringLiteral("Quantidade"));
    campo(144, 43.5, largura - 144, "quantidade");
    rotulo(0, 47, 20, QStringLiteral("Notas Fiscais"));
    campo(20, 47, largura - 20, "nota_fiscal");
    rotulo(0, 50.5, 20, QStringLiteral("Coleta"));
    campo(20, 50.5, 75, "expedidor");
    rotulo(97, 50.5, 16, QStringLiteral("Entrega"));
    campo(113, 50.5, largura - 113, "recebedor");
    // Freight composition.
    const double w = largura / 7;
    // Two rows of seven equal columns. The arrival weight and the tolerance are written with
    // rotulo and campo because valor would give them the currency format; the balance takes the
    // last two columns of the second row.
    valor(0, 54.5, w, QStringLiteral("Frete Combinado"), "valor_combinado");
    rotulo(w, 54.5, w, QStringLiteral("Peso Chegada"));
    campo(w, 57.1, w, "quantidade_entregue");
    rotulo(2 * w, 54.5, w, QStringLiteral("Tolerância"));
    campo(2 * w, 57.1, w, "percentual_tolerancia");
    valor(3 * w, 54.5, w, QStringLiteral("Desconto Falta"), "outros_descontos");
    valor(4 * w, 54.5, w, QStringLiteral("Total"), "total_subcontratacao");
    valor(5 * w, 54.5, w, QStringLiteral("Seguro"), "valor_seguro");
    valor(6 * w, 54.5, w, QStringLiteral("INSS"), "valor_INSS");
    valor(0, 61, w, QStringLiteral("SEST/SENAT"), "valor_SistSenat");
    valor(w, 61, w, QStringLiteral("Pedágio"), "valor_pedagio");
    valor(2 * w, 61, w, QStringLiteral("Adiantamento"), "subcontratado_adiantamento");
    valor(3 * w, 61, w, QStringLiteral("IRRF"), "valor_IRRF");
    valor(4 * w, 61, w, QStringLiteral("Outros Descontos"), "outros_descontos");
    rotulo(5 * w, 61, 2 * w, QStringLiteral("Saldo a Receber"));
    campo(5 * w, 63.6, 2 * w, "saldo_receber", kMoedaCartaFrete).setAlignment(Qt::AlignRight).setFont(fonteRelatorioEdoc(7.5, true));
    d.addLine(QPointF(10, y0 + 74), QPointF(90, y0 + 74), 0.15);
    d.addText(QRectF(10, y0 + 74.5, 80, 3), QStringLiteral("Assinatura")).setFont(pequena).setAlignment(Qt::AlignCenter);
    rotulo(110, 72, 25, QStringLiteral("Reimpresso por:"));
    // The field name must stay spelled as the alias in sqlCartaFrete; it holds the employee name
    // found for the connected database user.
    campo(135, 72, largura - 135, "funcinario");
    // The void watermark: centred, light grey.
    QFont marca = fonteRelatorioEdoc(60, true);
    marca.setFamily(QStringLiteral("Arial"));
    // The watermark is placed in every copy and only its visibility changes, so the element can be
    // found by name in a valid letter too.
    auto& semValor = d.addText(QRectF(0, y0 + 20, largura, 30), QStringLiteral("Sem Valor"));
    semValor.setFont(marca).setAlignment(Qt::AlignCenter);
    semValor.color = QColor(0xD3, 0xD3, 0xD3);
    semValor.name = QStringLiteral("lblSemValor") + QString::number(via);
    semValor.visible = opcoes.marcaDagua;
    // The dashed line falls 90 below the copy's top, inside the 94 each copy takes, and so
    // separates it from the next one.
    d.addLine(QPointF(0, y0 + 90), QPointF(largura, y0 + 90), 0.1).style = Qt::DashLine;
}

} // namespace

QStringList sqlCartaFrete(int chave)
{
    // A CT-e must be in list 1 and in list `chave` to appear. The MIN subqueries take a single
    // order and a single driver per CT-e; joining those tables directly would repeat the letter
    // for each one. The payer comes from the party tomador_papel names (0 sender, 1 dispatcher, 2
    // receiver, 3 recipient), otherwise from the CT-e's own payer. Letters whose subcontractor is
    // a carrier registered under the tax number of one of the companies are left out.
    return {"SELECT cf.sequencial_carta_frete, c.id_cte, c.serie, c.numero_documento, c.chave_acesso, c.data_emissao,",
            "       vp.id_cte_viagem, vp.registro_ciot, cf.total_subcontratacao,",
            "       COALESCE(vp.carta_frete_seguro_valor, 0) valor_seguro, COALESCE(vp.carta_frete_pedagio_valor, 0) valor_pedagio,",
            "       COALESCE(vp.valor_inss_subcontratado, 0) valor_INSS, COALESCE(vp.valor_sest_senat_subcontratado, 0) valor_SistSenat,",
            "       COALESCE(vp.valor_irrf_subcontratado, 0) valor_IRRF,",
            "       (SELECT MAX(f.nome) FROM kavro_rh.funcionario f WHERE UPPER(f.username) = TRIM(USER)) funcinario,",
            "       em.nome emitente_razao_social, em.cpf_cnpj emitente_cnpj, em.rg_inscricao emitente_ie, em.endereco emitente_logradouro,",
            "       em.numero emitente_numero, em.cep emitente_cep, em.cidade emitente_cidade, em.uf emitente_uf, em.fone emitente_fone,",
            "       CASE c.tomador_papel WHEN 0 THEN rem.nome WHEN 1 THEN xp.nome WHEN 2 THEN rb.nome WHEN 3 THEN de.nome ELSE tm.nome END",
            "         tomador_razao_social,",
            "       CASE c.tomador_papel WHEN 0 THEN rem.cpf_cnpj WHEN 1 THEN xp.cpf_cnpj WHEN 2 THEN rb.cpf_cnpj WHEN 3 THEN de.cpf_cnpj",
            "         ELSE tm.cpf_cnpj END tomador_cpf_cnpj,",
            "       mf.nome motorista_nome, mf.cpf motorista_cpf, mf.rg motorista_rg, me.fone motorista_fone, me.cidade motorista_cidade,",
            "       me.uf motorista_uf, mf.cnh motorista_cnh, mf.validade_cnh motorista_validade_cnh, mf.numero_pis,",
            "       sc.nome subcontratado_nome, sc.endereco subcontratado_endereco, sc.cidade subcontratado_cidade, sc.uf subcontratado_uf,",
            "       sc.fone subcontratado_fone, sc.cpf_cnpj subcontratado_cpf_cnpj, sc.rg_inscricao subcontratado_rg_inscricao,",
            "       COALESCE(c.subcontratado_adiantamento, 0) subcontratado_adiantamento,",
            "       xp.nome || ' - ' || COALESCE(xp.endereco, '') expedidor, rb.nome || ' - ' || COALESCE(rb.endereco, '') recebedor,",
            "       c.produto_predominante, c.valor_total_carga, c.valor_prestacao_servico_total, c.quantidade_carga, c.tipo_medida_carga,",
            "       cf.valor_subcontratacao valor_combinado, cf.quantidade_entregue, cf.percentual_tolerancia, cf.tipo_tolerancia,",
            "       COALESCE(cf.outros_descontos, 0) outros_descontos",
            "  FROM kavro_fis.cte c",
            "  JOIN kavro_fis.cte_carta_frete cf ON cf.id_cte = c.id_cte",
            "  JOIN kavro_fis.cte_viagem_pedido vp ON vp.id_cte_viagem_pedido =",
            "       (SELECT MIN(x.id_cte_viagem_pedido) FROM kavro_fis.cte_viagem_pedido x WHERE x.id_cte = c.id_cte)",
            "  JOIN kavro_fis.cte_viagem v ON v.id_cte_viagem = vp.id_cte_viagem",
            "  LEFT JOIN kavro_ven.entidade em ON em.id_entidade = c.emitente_id_entidade",
            "  LEFT JOIN kavro_ven.entidade rem ON rem.id_entidade = c.remetente_id_entidade",
            "  LEFT JOIN kavro_ven.entidade xp ON xp.id_entidade = c.expedidor_id_entidade",
            "  LEFT JOIN kavro_ven.entidade rb ON rb.id_entidade = c.recebedor_id_entidade",
            "  LEFT JOIN kavro_ven.entidade de ON de.id_entidade = c.destinatario_id_entidade",
            "  LEFT JOIN kavro_ven.entidade tm ON tm.id_entidade = c.tomador_id_entidade",
            "  LEFT JOIN kavro_ven.entidade sc ON sc.id_entidade = c.id_entidade_subcontratado",
            "  LEFT JOIN kavro_fis.cte_motorista cm ON cm.id_cte_motorista =",
            "       (SELECT MIN(y.id_cte_motorista) FROM kavro_fis.cte_motorista y WHERE y.id_cte = c.id_cte)",
            "  LEFT JOIN kavro_rh.funcionario mf ON mf.codigo_funcionario = cm.codigo_funcionario",
            "  LEFT JOIN kavro_ven.entidade me ON me.id_entidade = mf.id_entidade",
            " WHERE c.id_cte IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)",
            QStringLiteral("   AND c.id_cte IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = %1)").arg(chave),
            "   AND NOT EXISTS (SELECT 1 FROM kavro_ven.transportadora t",
            "                     JOIN kavro_fis.empresa e ON t.cgc = e.cgc OR t.cgc = e.cnpj",
            "                    WHERE t.id_entidade = c.id_entidade_subcontratado)",
            " ORDER BY c.numero_documento"};
}

// Declares the fields calculaCartaFrete writes and attaches it. A field added to one of the two
// must be added to the other, since the writer looks each one up by name.
void preparaCartaFrete(db::Query& q)
{
    q.addCalculatedField(QStringLiteral("numero_carta_frete"), db::FieldType::Float);
    q.addCalculatedField(QStringLiteral("saldo_receber"), db::FieldType::Float);
    for (const char* nome : {"emitente_logradouro_completo", "emitente_cep_completo", "emitente_cnpj_formatado", "quantidade", "nota_fiscal"})
        q.addCalculatedField(QLatin1String(nome), db::FieldType::String, 400);
    // Slot 1 has no suffix and slots 2 to 4 carry their number, five fields per vehicle.
    for (int i = 1; i <= 4; ++i) {
        const QString n = i == 1 ? QString() : QString::number(i);
        q.addCalculatedField(QStringLiteral("codigo_veiculo") + n, db::FieldType::Float);
        for (const char* nome : {"marca", "placa", "cidade_placa", "uf_placa"})
            q.addCalculatedField(QLatin1String(nome) + n, db::FieldType::String, 100);
    }
    q.autoCalcFields = false;
    // The handler captures nothing and works on the query it is given, so both queries of
    // CartaFreteEdoc can share it.
    q.onCalcFields = [](db::Query& d) { calculaCartaFrete(d); };
}

// The registration decides the nature of the paper. With one, the three copies carry the same
// notice with the number and the heading is a transport contract; without one (blank counts as
// none), the paper is a freight letter, each copy has its own notice and the `rodoviario` line
// stays empty.
TextosCartaFrete textosCartaFrete(const QString& registroCiot)
{
    const QString atencao = QStringLiteral("A T E N Ç Ã O");
    TextosCartaFrete t;
    if (!registroCiot.trimmed().isEmpty()) {
        const QString memo = QStringList{atencao, QStringLiteral("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"),
                                         QStringLiteral("REGISTRO NO CIOT: ") + registroCiot}
                                 .join(QLatin1Char('\n'));
        t.memo1 = t.memo2 = t.memo3 = memo;
        t.titulo = QStringLiteral("CONTRATO DE TRANSPORTES");
        t.rodoviario = QStringLiteral("RODOVIÁRIO DE BENS");
        return t;
    }
    // The first copy is the one that can be exchanged at a fuel station, the second instructs
    // whoever pays the advance, and the third has no value for receiving the freight;
    // copiaCartaFrete prints them in that order.
    t.memo1 = QStringList{atencao, QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"), QStringLiteral("EM ATÉ 10 DIAS DA EMISSÃO")}
                  .join(QLatin1Char('\n'));
    t.titulo = QStringLiteral("CARTA FRETE");
    t.memo2 = QStringList{atencao, QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"), QStringLiteral("PLACA E DADOS DO MOTORISTA")}
                  .join(QLatin1Char('\n'));
    t.memo3 = QStringList{atencao, QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")}.join(QLatin1Char('\n'));
    return t;
}

// No row for the carrier, or a flag other than 1, means the header stays. imprime passes the
// issuer's entity id as the argument.
bool verificaRetirarCabecalhoCartaFrete(double sequencial_transportadora)
{
    db::Query q(kBaseCartaFrete);
    q.sql() << "SELECT p.retirar_cabecalho_carta_frete FROM kavro_ven.Parametros p"
            << "WHERE p.sequencial_transportadora = :sequencial_transportadora"
            << "AND p.retirar_cabecalho_carta_frete = 1";
    q.paramByName("sequencial_transportadora").setAsFloat(sequencial_transportadora);
    q.open();
    return !q.eof() && q.field(0).asInteger() == 1;
}

// Builds the whole run in one report, one page per letter with its three copies. It moves `dados`
// to the first row, whose registration chooses the texts, the title and the issuer block for all
// the letters of the run.
report::Document documentoCartaFrete(db::Query& dados, const OpcoesCartaFrete& opcoes)
{
    dados.first();
    // ppCartaFreteBeforePrint: the texts once a run, from the current row.
    const QString ciot = textoCartaFrete(dados, "registro_ciot").trimmed();
    TextosCartaFrete textos = textosCartaFrete(ciot);
    bool exibeEmitente = true;
    // With the option on, a registered letter keeps its issuer and loses only its title, while one
    // without a registration loses both. Without the option both are printed.
    if (opcoes.retirarCabecalho) {
        // exibirCabecalhoCartaFreteCIOT: the issuer blocks by the registration; the contract label hidden.
        exibeEmitente = !ciot.isEmpty();
        textos.titulo.clear();
    }
    const std::optional<QImage> logo = core::logotipoEmpresa();
    report::Report r;
    r.title = QStringLiteral("Carta Frete");
    r.page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The report reads a copy of the query's rows, so it is laid out from that copy and not from
    // the caller's cursor.
    r.setDataSource(copiaConsultaRelatorio(dados));
    const double largura = r.page.contentWidth();
    // The height is that of three copies of 94 each; the copies start at 0, 94 and 188. A change
    // to the step below needs the same change here.
    report::Band& d = r.addBand(report::BandKind::Detail, 282);
    // Each letter starts on its own page, as the band repeats once per record.
    d.newPageBefore = true;
    for (int via = 1; via <= 3; ++via)
        copiaCartaFrete(d, (via - 1) * 94, via, largura, textos, opcoes, logo, exibeEmitente);
    return r.layout();
}

// Adds one issue of a letter with the current user and the server's date, under a key drawn from
// the sequence before the insert. Each call adds a row, so a letter issued again has several.
void registrarEmissaoCartaFrete(double sequencial_carta_frete)
{
    const db::Database banco = db::Database::named(kBaseCartaFrete);
    db::Query q(kBaseCartaFrete);
    q.sql() << "insert into kavro_fis.cte_carta_frete_emissao (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA)"
            << "values (:ID_CTE_CARTA_FRETE_EMISSAO, :ID_CTE_CARTA_FRETE, :USUARIO, :DATA)";
    q.paramByName("ID_CTE_CARTA_FRETE_EMISSAO").setAsFloat(db::nextSequenceValue(banco, QStringLiteral("KAVRO_FIS.SQ_CTE_CARTA_FRETE_EMISSAO")));
    q.paramByName("ID_CTE_CARTA_FRETE").setAsFloat(sequencial_carta_frete);
    q.paramByName("USUARIO").setValue(core::usuarioAtual());
    q.paramByName("DATA").setValue(core::dataServidor());
    q.execSql();
}

// The permission is the mere presence of a row for the connected database user; no column of it is
// read.
bool usuarioReimprimeCartaFrete()
{
    db::Query q(kBaseCartaFrete);
    q.sql() << "SELECT 1 FROM KAVRO_FIS.Parametros_Usuario_2via" << "WHERE usuario = trim(user)";
    q.open();
    return !q.eof();
}

// --- The print road

CartaFreteEdoc::CartaFreteEdoc(ContextoCartaFreteEdoc contexto)
    : Q_CartaFrete(kBaseCartaFrete), Q_CartaFreteImpressa(kBaseCartaFrete), c_(std::move(contexto))
{
    // The two queries share text and calculated fields and differ only in the list they read. They
    // are not opened here: the lists are filled first, by imprimeCartaFrete.
    Q_CartaFrete.sql() = sqlCartaFrete(kChaveNovaCartaFrete);
    Q_CartaFreteImpressa.sql() = sqlCartaFrete(kChaveImpressaCartaFrete);
    preparaCartaFrete(Q_CartaFrete);
    preparaCartaFrete(Q_CartaFreteImpressa);
}

// Common end of the new letters and the reprints. The header option is looked up for
// emitenteAtual_, which imprimeCartaFrete sets while it walks the selection, so it must have run
// before. Without an output callback no document is built.
void CartaFreteEdoc::imprime(db::Query& dados, bool p_imprimir, bool marcaDagua)
{
    OpcoesCartaFrete opcoes;
    opcoes.marcaDagua = marcaDagua;
    opcoes.retirarCabecalho = verificaRetirarCabecalhoCartaFrete(emitenteAtual_);
    if (c_.saida)
        c_.saida(documentoCartaFrete(dados, opcoes), p_imprimir);
}

void CartaFreteEdoc::imprimeCartaFrete(bool p_imprimir)
{
    // Both lists are emptied first; otherwise CT-e left from an earlier print, or from a fuelling
    // preview in the shared list, would be printed again.
    core::limpaClausulaIn(kChaveImpressaCartaFrete);
    core::limpaClausulaIn(kChaveNovaCartaFrete);
    if (c_.habilitaBotoes)
        c_.habilitaBotoes(false);
    // Turns the buttons on again on every way out, including the Abort of an empty selection and a
    // failing query. It keeps a reference to the callback in c_, which outlives this call.
    struct Religa {
        const std::function<void(bool)>& f;
        ~Religa()
        {
            if (f)
                f(true);
        }
    } religa{c_.habilitaBotoes};
    db::Query* selecao = c_.selecionarCTe();
    if (!selecao || selecao->isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        throw Abort();
    }
    for (selecao->first(); !selecao->eof(); selecao->next()) {
        // Only a CT-e of normal emission (form 1) has to be authorised; one of another form is
        // printed in whatever state it is. A refused row is reported and skipped, and the rest of
        // the selection goes on. If every row is refused, both lists stay empty and nothing is
        // printed.
        if (textoCartaFrete(*selecao, "situacao") != QLatin1String("A") && int(numeroCartaFrete(*selecao, "forma_emissao")) == 1) {
            ui::dialogs().warning(QStringLiteral("O CT-e ") + textoCartaFrete(*selecao, "numero_documento")
                                  + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."));
            continue;
        }
        // Kept for imprime, which looks up the header option with it; with several rows the last
        // accepted one counts.
        emitenteAtual_ = numeroCartaFrete(*selecao, "emitente_id_entidade");
        // The flag of the row chooses the list and thereby the query that will read the CT-e: 1
        // goes to the reprint control, anything else, null included, is treated as a first issue.
        core::insereClausulaIn(numeroCartaFrete(*selecao, "impressa") == 1 ? kChaveImpressaCartaFrete : kChaveNovaCartaFrete,
                               numeroCartaFrete(*selecao, "id_cte"));
    }
    // The queries depend on the lists through their subselects, so they are closed and opened
    // again to see what was just inserted.
    Q_CartaFreteImpressa.close();
    Q_CartaFreteImpressa.open();
    Q_CartaFrete.close();
    Q_CartaFrete.open();
    if (!Q_CartaFrete.isEmpty()) {
        // The issues are recorded before the document is handed over; a failed insert therefore
        // stops the run before any new letter is printed.
        for (Q_CartaFrete.first(); !Q_CartaFrete.eof(); Q_CartaFrete.next())
            registrarEmissaoCartaFrete(numeroCartaFrete(Q_CartaFrete, "SEQUENCIAL_CARTA_FRETE"));
        imprime(Q_CartaFrete, p_imprimir, false);
    }
    if (!Q_CartaFreteImpressa.isEmpty())
        controlarReimpressaoCartaFrete(p_imprimir);
}

// A user without the reprint permission is not asked and gets the letters marked as void, with no
// issue recorded. One with the permission is asked, and the answer selects between a marked copy
// and a new issue.
void CartaFreteEdoc::controlarReimpressaoCartaFrete(bool p_imprimir)
{
    if (!usuarioReimprimeCartaFrete()) {
        imprime(Q_CartaFreteImpressa, p_imprimir, true);
        return;
    }
    QStringList numeros;
    // The double is turned into an integer first, because QString::number of a double keeps six
    // significant digits by default: 1234567 would read "1.23457e+06" in the question.
    for (Q_CartaFreteImpressa.first(); !Q_CartaFreteImpressa.eof(); Q_CartaFreteImpressa.next())
        numeros << QString::number(qint64(numeroCartaFrete(Q_CartaFreteImpressa, "NUMERO_CARTA_FRETE")));
    const QString texto = QStringLiteral("Carta Frete  Nº [") + numeros.join(QStringLiteral(", ")).trimmed() + QStringLiteral("] já impressa.")
                          + QLatin1Char('\r') + QStringLiteral("Deseja reimprimir?");
    const std::optional<bool> resposta = c_.pergunta ? c_.pergunta(texto) : std::optional<bool>();
    // No answer, or no callback to ask with, ends the reprint without printing or recording.
    if (!resposta)
        return;
    // "No" records another issue of each letter and prints without the watermark; "yes" records
    // nothing and prints with it, as the answer itself is passed on as the watermark flag.
    if (!*resposta)
        for (Q_CartaFreteImpressa.first(); !Q_CartaFreteImpressa.eof(); Q_CartaFreteImpressa.next())
            registrarEmissaoCartaFrete(numeroCartaFrete(Q_CartaFreteImpressa, "SEQUENCIAL_CARTA_FRETE"));
    imprime(Q_CartaFreteImpressa, p_imprimir, *resposta);
}

// Works on the queries as the last imprimeCartaFrete left them; if it has not opened them, nothing
// is done. Letters of the first query are always generated, while those already printed are
// generated only when no entry note refers to them, so that repeating a print does not create a
// second note.
void CartaFreteEdoc::geraNotaEntradaCartaFrete()
{
    // The work itself is done by the database package, one call per CT-e.
    auto gera = [](double id_cte) {
        db::Query bloco(kBaseCartaFrete);
        bloco.sql() << "BEGIN" << "  KAVRO_FIS.PKG_CTE.gerar_nota_entrada_carta_frete(:id_cte);" << "END;";
        bloco.paramByName("id_cte").setAsFloat(id_cte);
        bloco.execSql();
    };
    if (Q_CartaFrete.active())
        for (Q_CartaFrete.first(); !Q_CartaFrete.eof(); Q_CartaFrete.next())
            gera(numeroCartaFrete(Q_CartaFrete, "ID_CTE"));
    if (Q_CartaFreteImpressa.active())
        for (Q_CartaFreteImpressa.first(); !Q_CartaFreteImpressa.eof(); Q_CartaFreteImpressa.next())
            if (core::buscaCampo("kavro_mat.nota_entrada", "sequencial_nota_entrada", "sequencial_carta_frete", "",
                                 Q_CartaFreteImpressa.fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).value())
                    .isNull())
                gera(numeroCartaFrete(Q_CartaFreteImpressa, "ID_CTE"));
}

// --- Fuelling orders

QStringList sqlAbastecimentoViagem()
{
    // Takes the trips of the CT-e in list 5 and leaves out cancelled orders, those already tied to
    // an entry note and those reached only through categories of manual documents; COALESCE keeps
    // a CT-e without a category. The row number modulo 2 follows the same column as the final
    // ORDER BY, so it alternates 1, 0, 1, 0 in print order, which the divider relies on. The
    // driver is the one with the lowest order in the trip.
    return {"SELECT a.id_cte_viagem_abastecimento, a.codigo_ordem_abastecimento, a.quantidade, COALESCE(a.completar_tanque, 0) completar_tanque,",
            "       e.cgc emitente_cnpj, e.inscricao_estadual emitente_ie, e.razao_social emitente_nome, e.endereco emitente_endereco,",
            "       e.numero emitente_numero, e.cidade emitente_cidade, e.uf emitente_uf, e.fone emitente_fone,",
            "       f.razao_social fornecedor_nome, f.cidade fornecedor_cidade, f.uf fornecedor_uf, eq.numero_placa placa,",
            "       mf.nome motorista_nome, mf.cpf motorista_cpf, a.combustivel,",
            "       (SELECT MAX(fu.nome) FROM kavro_rh.funcionario fu WHERE UPPER(fu.username) = TRIM(USER)) gerente,",
            "       ROW_NUMBER() OVER (ORDER BY a.codigo_ordem_abastecimento) % 2 AS PAG_PAR_IMPAR",
            "  FROM kavro_fis.cte_viagem_abastecimento a",
            "  JOIN kavro_fis.cte_viagem v ON v.id_cte_viagem = a.id_cte_viagem",
            "  LEFT JOIN kavro_fis.empresa e ON e.codigo_empresa = v.codigo_empresa",
            "  LEFT JOIN kavro_mat.fornecedor f ON f.codigo_fornecedor = a.codigo_fornecedor",
            "  LEFT JOIN kavro_fro.equipamento eq ON eq.codigo_equipamento = a.codigo_equipamento",
            "  LEFT JOIN kavro_fis.cte_viagem_motorista vm ON vm.id_cte_viagem = v.id_cte_viagem",
            "       AND vm.ordem = (SELECT MIN(z.ordem) FROM kavro_fis.cte_viagem_motorista z WHERE z.id_cte_viagem = v.id_cte_viagem)",
            "  LEFT JOIN kavro_rh.funcionario mf ON mf.codigo_funcionario = vm.codigo_funcionario",
            " WHERE a.id_cte_viagem IN (SELECT vp.id_cte_viagem FROM kavro_fis.cte_viagem_pedido vp",
            "                             JOIN kavro_fis.cte c ON c.id_cte = vp.id_cte",
            "                             LEFT JOIN kavro_fis.categoria_cte ct ON ct.id_categoria_cte = c.id_categoria_cte",
            "                            WHERE vp.id_cte IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 5)",
            "                              AND COALESCE(ct.documento_manual, 0) = 0)",
            "   AND a.data_cancelamento IS NULL AND a.usuario_cancelamento IS NULL",
            "   AND a.sequencial_nota_entrada IS NULL",
            " ORDER BY a.codigo_ordem_abastecimento"};
}

// Adds the ready-made text lines that documentoAbastecimentoViagem prints and the handler that
// composes them; the names in this list, in the handler and in the layout must agree.
void preparaAbastecimentoViagem(db::Query& q)
{
    for (const char* nome : {"emitente_documentos", "emitente_endereco_linha", "emitente_fone_texto", "fornecedor_cidade_uf", "motorista_cpf_texto",
                             "motorista_texto", "quantidade_texto"})
        q.addCalculatedField(QLatin1String(nome), db::FieldType::String, 300);
    q.addCalculatedField(QStringLiteral("data_servidor"), db::FieldType::DateTime);
    q.autoCalcFields = false;
    // Read once and captured by value: every order of a run shows the same date and time, and the
    // handler can still use it after this function has returned.
    const QDateTime agora = core::dataServidor();
    q.onCalcFields = [agora](db::Query& d) {
        auto define = [&](const char* nome, const QVariant& v) { d.fieldByName(QLatin1String(nome)).setValue(v); };
        define("emitente_documentos", QStringLiteral("CNPJ: ") + dbpackages::FORMATA_CNPJ(d.fieldByName("emitente_cnpj").value()).toString()
                                          + QLatin1Char(' ') + QStringLiteral("Insc. Estadual: ") + textoCartaFrete(d, "emitente_ie"));
        define("emitente_endereco_linha", textoCartaFrete(d, "emitente_endereco") + QStringLiteral(", ") + textoCartaFrete(d, "emitente_numero")
                                              + QStringLiteral(" - ") + textoCartaFrete(d, "emitente_cidade") + QStringLiteral(" - ")
                                              + textoCartaFrete(d, "emitente_uf"));
        define("emitente_fone_texto", QStringLiteral("Fone: ") + textoCartaFrete(d, "emitente_fone"));
        define("fornecedor_cidade_uf", textoCartaFrete(d, "fornecedor_cidade") + QStringLiteral(" - ") + textoCartaFrete(d, "fornecedor_uf"));
        define("motorista_cpf_texto", QStringLiteral("CPF: ") + dbpackages::FORMATA_CNPJ(d.fieldByName("motorista_cpf").value()).toString());
        define("motorista_texto", QStringLiteral("Motorista: ") + textoCartaFrete(d, "motorista_nome"));
        // An order to fill the tank prints that instruction in place of its quantity. Otherwise
        // the number is written the Brazilian way whatever the workstation's locale: 1250.5
        // becomes "1.250,50 LITROS".
        define("quantidade_texto", numeroCartaFrete(d, "completar_tanque") == 1
                                       ? QStringLiteral("COMPLETAR O TANQUE")
                                       : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(numeroCartaFrete(d, "quantidade"), 'f', 2)
                                             + QStringLiteral(" LITROS"));
        define("data_servidor", agora);
    };
}

// Lays out one band per order, from a copy of the query's rows. The caller must have run
// preparaAbastecimentoViagem on the query before opening it, since most of the printed lines are
// its calculated fields.
report::Document documentoAbastecimentoViagem(db::Query& dados)
{
    report::Report r;
    r.title = QStringLiteral("Ordem de Abastecimento");
    auto fonte = copiaConsultaRelatorio(dados);
    r.setDataSource(fonte);
    const double largura = r.page.contentWidth();
    report::Band& d = r.addBand(report::BandKind::Detail, 128);
    cabecalhoRelatorioEdoc(d, QStringLiteral("ORDEM DE ABASTECIMENTO"), largura);
    d.addField(QRectF(32, 12, 120, 4.5), QStringLiteral("emitente_nome")).setFont(fonteRelatorioEdoc(9, true));
    d.addField(QRectF(32, 17, 150, 4.5), QStringLiteral("emitente_documentos"));
    d.addField(QRectF(32, 22, 150, 4.5), QStringLiteral("emitente_endereco_linha"));
    d.addField(QRectF(32, 27, 80, 4.5), QStringLiteral("emitente_fone_texto"));
    campoRelatorioEdoc(d, 0, 34, 40, QStringLiteral("Ordem"), QStringLiteral("codigo_ordem_abastecimento"), QStringLiteral("#0"));
    campoRelatorioEdoc(d, 40, 34, largura - 40, QStringLiteral("Posto"), QStringLiteral("fornecedor_nome"));
    campoRelatorioEdoc(d, 0, 43, 80, QStringLiteral("Cidade"), QStringLiteral("fornecedor_cidade_uf"));
    campoRelatorioEdoc(d, 80, 43, 40, QStringLiteral("Placa"), QStringLiteral("placa"));
    campoRelatorioEdoc(d, 120, 43, largura - 120, QStringLiteral("Combustível"), QStringLiteral("combustivel"));
    campoRelatorioEdoc(d, 0, 52, 100, QStringLiteral("Quantidade"), QStringLiteral("quantidade_texto"));
    campoRelatorioEdoc(d, 100, 52, largura - 100, QStringLiteral("Data"), QStringLiteral("data_servidor"), QStringLiteral("dd/mm/yyyy hh:nn"));
    d.addField(QRectF(0, 63, 100, 4.5), QStringLiteral("motorista_texto"));
    d.addField(QRectF(100, 63, largura - 100, 4.5), QStringLiteral("motorista_cpf_texto"));
    d.addLine(QPointF(10, 80), QPointF(90, 80), 0.15);
    d.addField(QRectF(10, 81, 80, 4), QStringLiteral("gerente")).setAlignment(Qt::AlignCenter);
    // ppLinhaDivisoria: the divider under every other order.
    auto& divisoria = d.addLine(QPointF(0, 126), QPointF(largura, 126), 0.2);
    divisoria.name = QStringLiteral("ppLinhaDivisoria");
    divisoria.style = Qt::DashLine;
    // Orders 1, 3 and 5 get the line and 2 and 4 do not, so it separates the two orders of a pair.
    // The parity comes from the query, so reordering the rows without changing its ROW_NUMBER
    // would misplace the line.
    divisoria.printWhen = [](const report::Context& ctx) { return ctx.value(QStringLiteral("PAG_PAR_IMPAR")).toInt() == 1; };
    return r.layout();
}

// Prints or previews the fuelling orders behind the selected CT-e. It takes the selection as it
// is, with no check of the CT-e's state, and an empty result warns and returns instead of
// aborting.
void CartaFreteEdoc::previewAbastecimentoViagem(bool p_imprimir)
{
    // The list is shared with the printed letters. Q_CartaFreteImpressa is not reopened here, and
    // the next imprimeCartaFrete clears and refills the list before reading it.
    core::limpaClausulaIn(kChaveImpressaCartaFrete);
    try {
        db::Query* selecao = c_.selecionarCTe();
        for (selecao->first(); !selecao->eof(); selecao->next())
            core::insereClausulaIn(kChaveImpressaCartaFrete, numeroCartaFrete(*selecao, "id_cte"));
    } catch (const Abort&) {
        // Abort is rethrown ahead of the general handler, so that a cancelled selection ends the
        // action. After another failure the query runs over the CT-e inserted up to that point.
        throw;
    } catch (const std::exception&) {
    }
    db::Query q(kBaseCartaFrete);
    q.sql() = sqlAbastecimentoViagem();
    preparaAbastecimentoViagem(q);
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi Encontrado Dados para a Impressão!"));
        return;
    }
    if (p_imprimir) {
        if (c_.saida)
            c_.saida(documentoAbastecimentoViagem(q), true);
        return;
    }
    // Only the preview switches the buttons off and on around the output; the direct print above
    // returns without touching them.
    if (c_.habilitaBotoes)
        c_.habilitaBotoes(false);
    if (c_.saida)
        c_.saida(documentoAbastecimentoViagem(q), false);
    if (c_.habilitaBotoes)
        c_.habilitaBotoes(true);
}

} // namespace kavro::edoc
