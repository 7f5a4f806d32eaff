// The bridge library: byte access to the PCI card's mapped registers.
