#pragma once
// The reports of an inbound invoice and the certificate print form as the other subsystems reach
// them (IRelatoriosNotaEntrada.h, ICertificadoSanitario.h), and the installation of both at load.
#include <QString>

class QPrinter;
class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::printing {

struct NotaCertificado;

// The single-invoice report's dialog, owned by `dono`, shown modally and released.
void abreRelatorioNotaEntradaUnica(QWidget* dono, const db::Query& notaEntrada);
// The materials receipt: the four lists emptied, the queries opened for the invoice, the confirmed
// user as the receiver, printed on the printer (with its copies).
void imprimeReciboNota(double sequencialNotaEntrada, const QString& usuarioConfirmado, QPrinter& impressora);
// The certificate print form over the invoice, shown modally and released.
void abreCertificadoInspecao(const NotaCertificado& nota);

// Installs the factories of IRelatoriosNotaEntrada, ICertificadoInspecao and IImpressaoNotaEntrada.
void instalaRelatoriosImpressao();

} // namespace kavro::printing
