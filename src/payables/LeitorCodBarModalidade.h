#pragma once
// The serial bar-code reader of the modality form: the station's parameters into the port's
// settings, the code entry a reading goes to by the row's bank and release form, the pages that show
// the reader's state, and the messages.
#include "platform/serial/PortaSerial.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace kavro::payables {

// One row of kavro_pcp.parametro_balanca as read.
struct ParametrosLeitor {
    QVariant porta, velocidade, bitsDados, bitsParada, paridade, fluxo;
};
// Values outside each column's list keep what the port had (stop bits and parity take their last
// choice: two, space).
void aplicaParametrosLeitor(serial::ConfiguracaoPortaSerial& c, const ParametrosLeitor& p);

// The entry a reading goes to ("" none): by the paying bank, "11" for some banks, and bank 237's layout.
QString entradaLeitorCodBar(const QVariant& bancoModalidade, const QString& modalidadePagamento, const QString& leiautePagfor);

// The pages with a reader indicator and label; the Pagfor title page's label starts "desativado".
const std::vector<const char*>& paginasLeitorCodBar();
QString textoLeitorCodBar(bool aberto);
QString mensagemFalhaLeitorCodBar();
QString mensagemLeitorSemBanco();

} // namespace kavro::payables
