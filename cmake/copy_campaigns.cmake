# Copies the campaigns and their script files (not their generator scripts).
file(GLOB files ${SRC}/*.mmc ${SRC}/*.mmc.txt)
file(COPY ${files} DESTINATION ${DST})
