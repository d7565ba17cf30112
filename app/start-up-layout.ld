/* Added to the linker's default script (GNU ld and lld read INSERT): code and data that
   start-up never reads are moved behind all that it does read.

   When start-up reads a page of the executable, the kernel maps cached pages around it as
   well (64 KiB of fault-around, or the whole of a larger page-cache folio), and all of them
   count towards the resident size. Left in link order, the decoder's unused parts sit
   between the parts it uses, and nearly all of the executable ends up mapped. Kept together
   at the end, most of their pages stay unmapped.

   What start-up does not run: the banner is a baseline JPEG with 2x2 chroma, decoded with
   fancy upsampling, the integer IDCT and the AVX2 routines. So libjpeg's merged upsampler,
   progressive and arithmetic decoders, colour quantizers (used only on displays of 256
   colours or fewer), its IDCTs in C (the SIMD one is used), and the SIMD routines of the
   encoder, of SSE2 (AVX2 is used where the processor has it) and of the merged upsampler are
   cold; so are the encoder's 96 KiB Huffman table and the compressed face that is read only
   at display scales other than 1 (its resource tree, which every resource look-up walks,
   stays where it is). tests/cold-sections.sh closes these pages while the tool comes up.

   A pattern that matches nothing (another libjpeg, another layout of its archive) leaves the
   section where it was: the program is the same, only its start-up maps more. */

SECTIONS
{
  .text.cold :
  {
    *libjpeg.a:jdmerge.*(.text .text.*)
    *libjpeg.a:jdphuff.*(.text .text.*)
    *libjpeg.a:jdarith.*(.text .text.*)
    *libjpeg.a:jquant1.*(.text .text.*)
    *libjpeg.a:jquant2.*(.text .text.*)
    *libjpeg.a:jidctflt.*(.text .text.*)
    *libjpeg.a:jidctfst.*(.text .text.*)
    *libjpeg.a:jidctint.*(.text .text.*)
    *libjpeg.a:jidctred.*(.text .text.*)
    *libjpeg.a:*-sse*(.text .text.*)
    *libjpeg.a:jc*-avx2*(.text .text.*)
    *libjpeg.a:jf*-avx2*(.text .text.*)
    *libjpeg.a:jquant*-avx2*(.text .text.*)
    *libjpeg.a:jdmerge-avx2*(.text .text.*)
  }
}
INSERT AFTER .text;

SECTIONS
{
  .rodata.cold :
  {
    *qrc_scalable_face.cpp.o(.rodata.*qt_resource_data*)
    *libjpeg.a:jchuff-sse2*(.rodata .rodata.*)
    *libjpeg.a:jaricom.*(.rodata .rodata.*)
    *libjpeg.a:jquant1.*(.rodata .rodata.*)
    *libjpeg.a:jquant2.*(.rodata .rodata.*)
  }
}
INSERT AFTER .rodata;
