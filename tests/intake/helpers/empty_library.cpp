// A shared library named like libmediainfo that binds none of its entry points.
extern "C" int not_mediainfo()
{
    return 0;
}
