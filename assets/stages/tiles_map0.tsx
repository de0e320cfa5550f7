<?xml version="1.0" encoding="UTF-8"?>
<!-- The tile sheet img_map0 as Tiled sees it: tile id = the game's tile value (0..255). The picture
     is drawn by the build target stage_overviews; the path assumes the build directory "build". -->
<tileset version="1.10" tiledversion="1.10.2" name="tiles_map0" tilewidth="16" tileheight="16" tilecount="256" columns="16">
 <image source="../../build/stages/tiles_map0.png" width="256" height="256"/>
</tileset>
