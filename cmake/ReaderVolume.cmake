# reader_add_volume(TARGET MANUSCRIPT): an executable carrying that manuscript's volume.
