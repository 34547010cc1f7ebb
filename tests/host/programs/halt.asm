; Halts with interrupts disabled: nothing can wake it.
        org 100h
        cli
        hlt
